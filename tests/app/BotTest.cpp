// The bot's shooting: taps at what can be shot in its bullets' line, and a
// super shot charged while nothing is in sight; what it shoots and jumps is
// what component types declare of themselves.
#include "app/Bot.h"

#include <gtest/gtest.h>

#include <string>

#include "app/Session.h"
#include "game/HazardTraits.h"
#include "platform/Animator.h"
#include "platform/Collider.h"
#include "platform/Describe.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "platform/SettingsStore.h"
#include "platform/World.h"
#include "run/PlayerController.h"
#include "support/AllocationCounter.h"
#include "support/ProgramRun.h"
#include "support/RunStateScope.h"
#include "weapons/SpawnBulletController.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Counts the bullets that reach it and stops them. Each type below is one
// of these; what it declares of itself is all that tells them apart.
class Contagem : public rf::Component {
 public:
  int normal = 0, super = 0;
  void onContactEnter(rf::Collider& other) override {
    rf::GameObject& o = other.gameObject();
    if (o.tag() == "Bullet") ++normal;
    if (o.tag() == "SuperBullet") ++super;
    if (o.tag() == "Bullet" || o.tag() == "SuperBullet") o.setActive(false);
  }
};
template <class Self>
class Contador : public Contagem {
 public:
  static void describe(rf::TypeBuilder<Self>&) {}
};

// The target of the scene "Alvos".
class AlvoDeTeste final : public Contador<AlvoDeTeste> {};
RF_COMPONENT(AlvoDeTeste)
RF_HAZARD_TRAITS(AlvoDeTeste, rf::kShootable)

// Hazards the game does not have, as a newcomer would add them.
class PecaMuda final : public Contador<PecaMuda> {};
RF_COMPONENT(PecaMuda)
class PecaAlvo final : public Contador<PecaAlvo> {};
RF_COMPONENT(PecaAlvo)
RF_HAZARD_TRAITS(PecaAlvo, rf::kShootable)
class PecaFogo final : public Contador<PecaFogo> {};
RF_COMPONENT(PecaFogo)
RF_HAZARD_TRAITS(PecaFogo, rf::kHurtsOnTouch)
class PecaAlvoFogo final : public Contador<PecaAlvoFogo> {};
RF_COMPONENT(PecaAlvoFogo)
RF_HAZARD_TRAITS(PecaAlvoFogo, rf::kShootable | rf::kHurtsOnTouch)

class BotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rf::installSettings(&store);
    rf::installInput(&in);
    in.setScreenSize(1920, 1080);
    rf::resetLayerCollisions();
    world.setAssetRoot(RUNFIRE_TEST_DATA "/weapons");
    ASSERT_TRUE(world.loadSceneNow("Alvos")) << world.lastError();
    player = world.findObject("Player");
    gun = player->getComponentInChildren<SpawnBulletController>();
    alvoObject = world.findObject("Alvos")->findChild("Alvo");
    ASSERT_TRUE(gun && alvoObject);
    alvo = alvoObject->getComponent<AlvoDeTeste>();
    player->getComponent<PlayerController>()->Inicio();
  }
  void TearDown() override {
    rf::installInput(nullptr);
    rf::installSettings(nullptr);
    rf::resetLayerCollisions();
  }
  // Plays `n` frames with the bot, feeding its buttons to the input.
  void play(rf::Bot& bot, int n) {
    for (int i = 0; i < n; ++i) {
      actions.clear();
      bot.think(world, actions);
      for (const rf::ScriptAction& a : actions) {
        if (a.kind == rf::ScriptActionKind::Press && a.name == "Fire") gun->SuperShoot();
        if (a.kind == rf::ScriptActionKind::Release && a.name == "Fire") gun->Shoot();
      }
      world.frame(kFrame);
    }
  }
  // The target switched on `ahead` units in front of the runner, `up` above its centre.
  void placeTarget(float ahead, float up) {
    rf::Vec3 p = player->transform().position();
    alvoObject->transform().setPosition({p.x + ahead, p.y + up, 0});
    alvoObject->setActive(true);
  }

  rf::SettingsStore store;
  rf::Input in;
  rf::World world;
  rf::GameObject* player = nullptr;
  rf::GameObject* alvoObject = nullptr;
  AlvoDeTeste* alvo = nullptr;
  SpawnBulletController* gun = nullptr;
  rf::BotOptions options;
  std::vector<rf::ScriptAction> actions;
};

TEST_F(BotTest, ItTapsAtATargetInItsBulletsLineOnly) {
  struct Case {
    const char* what;
    float ahead, up;
    bool dead, shot;
  };
  const Case cases[] = {
      {"inLine", 10, 0, false, true},  {"offScreen", 20, 0, false, false}, {"overhead", 6, 2, false, false},
      {"behind", -3, 0, false, false}, {"dead", 8, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rf::Bot bot(options);
    alvo->normal = 0;
    placeTarget(c.ahead, c.up);
    alvoObject->getComponent<rf::Animator>()->setBool("Dead", c.dead);
    play(bot, 40);
    EXPECT_EQ(bot.shots() > 0, c.shot);
    EXPECT_EQ(alvo->normal > 0, c.shot);
    EXPECT_EQ(bot.superShots(), 0);
    // Taps come 0.2 s apart at most: the bullets that hit are not a stream.
    EXPECT_LE(bot.shots(), 40 / 12 + 1);
    alvoObject->setActive(false);
  }
}

// A block standing on the floor 8 units ahead, in the bullets' line and in
// the runner's way, untagged: only its component's declaration makes it
// something to shoot or to jump.
TEST_F(BotTest, WhatAComponentDeclaresIsWhatTheBotShootsAndJumps) {
  struct Case {
    const char* what;
    const rf::TypeDesc& type;
    bool shot, jumped;
  };
  const Case cases[] = {
      {"declaresNothing", rf::typeOf<PecaMuda>(), false, false},
      {"shootable", rf::typeOf<PecaAlvo>(), true, false},
      {"hurtsOnTouch", rf::typeOf<PecaFogo>(), false, true},
      {"both", rf::typeOf<PecaAlvoFogo>(), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rf::Bot bot(options);
    rf::GameObject& block = world.createObject("Bloco");
    const rf::Vec3 p = player->transform().position();
    block.transform().setPosition({p.x + 8, 0.4f, 0});
    auto& box = block.addComponent<rf::BoxCollider>();
    box.setSize({0.6f, 0.8f});
    box.setTrigger(true);
    rf::Component& piece = block.addComponent(c.type);
    play(bot, 120);  // the runner passes it
    EXPECT_EQ(bot.shots() > 0, c.shot);
    EXPECT_EQ(bot.jumps() > 0, c.jumped);
    // The bullets reached it (the counters are alike, whatever the type).
    EXPECT_EQ(static_cast<Contagem&>(piece).normal > 0, c.shot);
    world.destroyImmediate(block);
  }
}

TEST_F(BotTest, ItChargesWhileNothingIsInSightAndFiresTheSuperShotAtTheNextTarget) {
  options.jumpSpikes = false;
  rf::Bot bot(options);
  play(bot, 5 * 60 + 30);  // 4 s of nothing, then the charge completes
  EXPECT_TRUE(gun->contagemSuper);
  EXPECT_EQ(bot.shots(), 0);
  placeTarget(12, 0);
  play(bot, 60);
  EXPECT_EQ(bot.superShots(), 1);
  EXPECT_EQ(alvo->super, 1);
  EXPECT_FALSE(gun->contagemSuper);
}

TEST_F(BotTest, ANearTargetGetsWhatIsReadyBeforeTheChargeIsComplete) {
  rf::Bot bot(options);
  play(bot, 4 * 60 + 20);  // the charge has begun a few frames ago
  ASSERT_FALSE(gun->contagemSuper);
  placeTarget(3, 0);
  play(bot, 2);
  EXPECT_EQ(bot.shots(), 1);
  play(bot, 20);
  EXPECT_EQ(bot.superShots(), 0);
  EXPECT_GE(alvo->normal, 1);
  EXPECT_EQ(alvo->super, 0);
}

TEST_F(BotTest, WithoutShootingItNeverTouchesFire) {
  options.shoot = false;
  rf::Bot bot(options);
  placeTarget(8, 0);
  play(bot, 300);
  EXPECT_EQ(bot.shots(), 0);
  EXPECT_EQ(alvo->normal, 0);
}

// The game's own "Jogo", on foot and in flight: once the bot's lists have
// grown in the first ten seconds, looking at the scene allocates nothing.
TEST(BotInJogo, ThinkingAllocatesNothingOnceItsListsHaveGrown) {
  rftest::RunStateScope runState;
  rf::resetLayerCollisions();
  rftest::TestFolder folder{"runfire-bot-allocations"};
  rf::Options o;
  o.dataDir = (folder.path() / "data").string();
  o.assets = RUNFIRE_SOURCE_ASSETS;
  rf::Session session(o);
  std::string error;
  ASSERT_TRUE(session.start("Jogo", 3, error)) << error;
  rf::World& world = session.world();
  auto* anim = world.findObject("Player")->getComponent<rf::Animator>();
  rf::Bot bot;
  std::vector<rf::ScriptAction> actions;
  actions.reserve(16);  // the caller's list, kept between frames as the run loop keeps it
  int allocations = 0;
  long flyingFrames = 0;
  for (long f = 0; f < 120 * 60; ++f) {
    actions.clear();
    {
      rftest::AllocationCounter counter;
      bot.think(world, actions);
      if (f >= 600) allocations += counter.count();
    }
    for (const rf::ScriptAction& a : actions) session.apply(a);
    world.frame(kFrame);
    if (f >= 600 && anim->getBool("Fumaca")) ++flyingFrames;
  }
  EXPECT_GT(bot.jumps(), 0);
  EXPECT_GT(bot.shots(), 0);
  EXPECT_GT(flyingFrames, 0);
  EXPECT_EQ(allocations, 0);
  session.finish();
}

}  // namespace
