// Monsters: damage by what touches them, the laser's path, death and
// experience, the fall of "Dragon" and "Abelha", walking, the hit flash.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "enemies/Monster.h"
#include "platform/Animator.h"
#include "platform/Body.h"
#include "platform/Collider.h"
#include "platform/Drawing.h"
#include "platform/SettingsStore.h"
#include "platform/Sound.h"
#include "platform/Ui.h"
#include "platform/World.h"
#include "progress/ControlarGUI.h"
#include "run/PlayerController.h"
#include "support/AllocationCounter.h"
#include "weapons/SpawnBulletController.h"

namespace {

// Puts copies of one small test monster through contacts, laser damage, death, walking and
// flashing, mostly by calling its methods and reading the state they leave. The fixture builds a
// world on the tests' own assets, and its monster() helper applies a test's changes before the
// copy is switched on, since label and walking speed are settled at that moment. Contacts and
// DiminuirVida both lower lifeAcaba, and death grants the experience and disables the component.
// Experience, the death count, recorded sounds and the explosion pool are shared between tests, so
// they are either reset or compared with a value taken beforehand.
constexpr double kFrame = 1.0 / 60.0;
constexpr rf::Color kRed{1, 0, 0, 1};
constexpr rf::Color kWhite{1, 1, 1, 1};

// The expected numbers below rest on the test template: life 10, 10 experience points and a full
// bar 2 wide and 0.25 high.
class MonsterFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    rf::installSettings(&store);
    rf::ClipCatalogue::add("monster-hit");
    // The recorded plays outlive a fixture, so they are cleared for hits() to count from zero.
    rf::recordingSoundBackend().clear();
    ControlarGUI::nivel = 1;
    ControlarGUI::xp = 0;
    PlayerController::SpeedGlobal = 6;
    world.setAssetRoot(RUNFIRE_TEST_DATA "/enemies");
    // A fatal failure in SetUp keeps the test body from running, so no test works on a half-built
    // arena.
    ASSERT_TRUE(world.loadSceneNow("Arena")) << world.lastError();
  }
  void TearDown() override { rf::installSettings(nullptr); }

  // A monster copied from the template at `at`, named `name` if given, with
  // `setup` run on its Monster before its creation.
  template <class F>
  Monster& monster(rf::Vec3 at, F&& setup, const char* name = nullptr) {
    rf::GameObject* t = world.loadTemplate("Monstro");
    EXPECT_NE(t, nullptr) << world.lastError();
    rf::GameObject& o = rf::instantiate(*t, at, 0);
    if (name) o.setName(name);
    Monster& m = *o.getComponent<Monster>();
    setup(m);
    // Name and setup must come before this switch-on. A Speed or GanhoXp changed afterwards would
    // come too late for the starting velocity or the label's text.
    o.setActive(true);
    return m;
  }
  Monster& monster(rf::Vec3 at = {0, 0, 0}) {
    return monster(at, [](Monster&) {});
  }
  // A switched-on object tagged `tag` with a small trigger area.
  rf::GameObject& thing(const char* tag, rf::Vec3 at) {
    rf::GameObject& o = world.createObject(tag);
    o.setTag(tag);
    o.transform().setPosition(at);
    auto& box = o.addComponent<rf::BoxCollider>();
    box.setSize({0.2f, 0.2f});
    box.setTrigger(true);
    return o;
  }
  static rf::Collider& collider(rf::GameObject& o) { return *o.getComponent<rf::Collider>(); }
  // The bar shows life by its horizontal scale: 2 is full and 0 is empty.
  static float bar(Monster& m) { return m.Barra->transform().localScale().x; }
  static int hits() { return rf::recordingSoundBackend().playCount("monster-hit"); }
  static int activeExplosions() {
    int n = 0;
    // Pool entries may be empty, so the pointer is tested first; the resulting bool adds 0 or 1.
    for (auto& e : SpawnBulletController::explosionBala) n += e && e->activeSelf();
    return n;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(kFrame);
  }

  // Declared before the world, so it is destroyed after it and outlives the objects in it.
  rf::SettingsStore store;
  rf::World world;
};

// ---- damage by tag ----

struct TagCase {
  const char* name;
  const char* tag;
  float forca, forcaSuper;  // stored values (0: absent)
  float life;               // the monster's life afterwards
  bool dead;
  // True also where no bullet is involved: the object that touched the monster must simply still
  // be switched on.
  bool bulletStaysOn;
  bool explosion;  // a bullet explosion restarts by the bullet
  int sounds;
};

class MonsterDamage : public MonsterFixture, public ::testing::WithParamInterface<TagCase> {};

// The handler is called directly, so the bullet may stand 1.5 units away. That distance gives the
// explosion a position which cannot be confused with the monster's own.
TEST_P(MonsterDamage, TakesTheDamageOfWhatTouchesIt) {
  const TagCase& c = GetParam();
  // A zero in the table leaves the key unwritten, which is how the fallback to the default damage
  // is reached.
  if (c.forca != 0) store.setFloat("forca", c.forca);
  if (c.forcaSuper != 0) store.setFloat("forcaSuper", c.forcaSuper);
  Monster& m = monster();
  rf::GameObject& bala = thing(c.tag, {1.5f, 0.25f, 0});
  m.onContactEnter(collider(bala));

  EXPECT_FLOAT_EQ(m.lifeAcaba, c.life);
  // With 6 of 10 life left the bar is 2 * 6 / 10 = 1.2 wide. A dead monster's bar is 0 even when
  // life went below zero, as a negative scale would draw it mirrored.
  EXPECT_FLOAT_EQ(bar(m), c.dead ? 0 : 2 * c.life / 10);
  EXPECT_FLOAT_EQ(m.Barra->transform().localScale().y, 0.25f);
  EXPECT_EQ(m.anim->getBool("Dead"), c.dead);
  EXPECT_EQ(m.morto(), c.dead);
  EXPECT_EQ(bala.activeSelf(), c.bulletStaysOn);
  EXPECT_EQ(hits(), c.sounds);
  EXPECT_EQ(activeExplosions(), c.explosion ? 1 : 0);
  if (c.explosion) {
    // After the hit conteExplosion still points at the entry just used, so it finds the explosion
    // to inspect.
    rf::GameObject* e = SpawnBulletController::explosionBala[SpawnBulletController::conteExplosion].get();
    ASSERT_TRUE(e && e->activeSelf());
    // The explosion appears 0.2 to the right of the bullet, 1.5 + 0.2 = 1.7, at the bullet's
    // height.
    EXPECT_FLOAT_EQ(e->transform().position().x, 1.7f);
    EXPECT_FLOAT_EQ(e->transform().position().y, 0.25f);
  }
  EXPECT_EQ(ControlarGUI::xp, c.dead ? 10 : 0);
}

// Life is not clamped after a bullet: 10 - 300 leaves -290 and 10 - 800 leaves -790. "Explosao"
// ignores both stored values and sets the life to exactly 0. "Dead" is the tag the game's own
// monsters carry, so that row also covers monsters touching one another.
INSTANTIATE_TEST_SUITE_P(
    Tags, MonsterDamage,
    ::testing::Values(TagCase{"Bullet", "Bullet", 4, 0, 6, false, false, true, 1},
                      TagCase{"ShipBullet", "BulletNave", 4, 0, 6, false, false, true, 1},
                      TagCase{"SuperBulletFliesOn", "SuperBullet", 4, 7, 3, false, true, true, 1},
                      TagCase{"BulletThatKills", "Bullet", 10, 0, 0, true, false, true, 1},
                      TagCase{"ExplosionKills", "Explosao", 4, 7, 0, true, true, false, 1},
                      TagCase{"OtherTagsDoNothing", "Dead", 4, 7, 10, false, true, false, 0},
                      // Absent or negative stored damage: the shot's default (300, 800), never a heal.
                      TagCase{"AbsentForcaFallsBack", "Bullet", 0, 0, -290, true, false, true, 1},
                      TagCase{"NegativeForcaFallsBack", "Bullet", -5, 0, -290, true, false, true, 1},
                      TagCase{"AbsentForcaSuperFallsBack", "SuperBullet", 0, 0, -790, true, true, true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MonsterFixture, ExplosionKillsWhateverTheLife) {
  // A million points of life tell a kill outright from a large fixed damage, which would leave
  // some life over.
  Monster& m = monster({0, 0, 0}, [](Monster& m) { m.Life = m.lifeAcaba = 1e6f; });
  m.onContactEnter(collider(thing("Explosao", {0, 0, 0})));
  EXPECT_EQ(m.lifeAcaba, 0);
  EXPECT_TRUE(m.morto());
  EXPECT_EQ(ControlarGUI::xp, 10);
}

TEST_F(MonsterFixture, BulletsMeetingTheAreaInAPhysicsStepHurt) {
  store.setFloat("forca", 4);
  Monster& m = monster({5, 0, 0});
  rf::GameObject& bala = thing("Bullet", {5.2f, 0.1f, 0});
  // Here the engine finds the overlap and calls the handler itself, unlike the tests that call it
  // by hand. Life 6 shows that the damage of 4 was taken once.
  frames(2);  // one physics step
  EXPECT_FLOAT_EQ(m.lifeAcaba, 6);
  EXPECT_FALSE(bala.activeSelf());
}

TEST_F(MonsterFixture, ASuperBulletHurtsTwoMonstersInARow) {
  store.setFloat("forcaSuper", 4);
  Monster& a = monster({2, 0, 0});
  Monster& b = monster({4, 0, 0});
  rf::GameObject& bala = thing("SuperBullet", {0, 0, 0});
  auto& body = bala.addComponent<rf::Body>();
  body.setBodyType(rf::BodyType::Kinematic);
  // At 20 units a second, half a second of frames carries the bullet about 10 units, well past the
  // monsters at 2 and 4.
  body.setVelocity({20, 0});
  frames(30);  // five units
  // Losing 4 once, not once for each step of overlap, shows that a hit belongs to entering the
  // area.
  EXPECT_FLOAT_EQ(a.lifeAcaba, 6);
  EXPECT_FLOAT_EQ(b.lifeAcaba, 6);
  EXPECT_TRUE(bala.activeSelf());
  EXPECT_EQ(hits(), 2);
}

TEST_F(MonsterFixture, ADeadMonsterIgnoresBulletsAndTheLaser) {
  store.setFloat("forca", 4);
  Monster& m = monster();
  m.onContactEnter(collider(thing("Explosao", {0, 0, 0})));
  ASSERT_TRUE(m.morto());
  EXPECT_FALSE(m.enabled());
  // The sounds are cleared and the explosion turn is noted after the kill, so the checks below see
  // only what happens to a monster already dead.
  rf::recordingSoundBackend().clear();
  const int explosionTurn = SpawnBulletController::conteExplosion;

  rf::GameObject& bala = thing("Bullet", {0, 0, 0});
  m.onContactEnter(collider(bala));
  m.onContactEnter(collider(thing("Explosao", {0, 0, 0})));
  // Each way of hurting or killing is tried again. Without the guard on a dead monster,
  // DiminuirVida(5) would take the life to -5 and deadMonstro() would grant the experience a
  // second time.
  m.DiminuirVida(5);
  m.deadMonstro();
  EXPECT_TRUE(bala.activeSelf());  // not switched off by a dead monster
  EXPECT_EQ(m.lifeAcaba, 0);
  EXPECT_EQ(ControlarGUI::xp, 10);  // granted once
  // The count is static and runs on through the other tests, so no exact value can be expected
  // here.
  EXPECT_EQ(Monster::mortos > 0, true);
  EXPECT_EQ(hits(), 0);
  EXPECT_EQ(SpawnBulletController::conteExplosion, explosionTurn);
}

TEST_F(MonsterFixture, TheLaserBurnsWithoutExplosionOrSound) {
  Monster& m = monster();
  const int before = Monster::mortos;
  // Neither value may reach the life. Subtracting NaN would make it NaN, which compares false with
  // everything, so the monster could not die; subtracting minus infinity would make it infinite.
  m.DiminuirVida(std::nanf(""));
  m.DiminuirVida(-INFINITY);
  // Three burns of 3 leave 10 - 9 = 1, one tenth of the life, so the bar is 2 / 10 = 0.2 wide.
  for (int i = 0; i < 3; ++i) m.DiminuirVida(3);
  EXPECT_FLOAT_EQ(m.lifeAcaba, 1);
  EXPECT_FLOAT_EQ(bar(m), 0.2f);
  EXPECT_FALSE(m.morto());
  EXPECT_EQ(hits(), 0);
  EXPECT_EQ(activeExplosions(), 0);
  // The fourth burn takes 1 to -2 and kills. The fifth, further down, must leave -2 and the
  // experience as they are.
  m.DiminuirVida(3);
  EXPECT_TRUE(m.anim->getBool("Dead"));
  EXPECT_EQ(bar(m), 0);
  EXPECT_EQ(ControlarGUI::xp, 10);
  EXPECT_EQ(Monster::mortos, before + 1);
  m.DiminuirVida(3);
  EXPECT_FLOAT_EQ(m.lifeAcaba, -2);
  EXPECT_EQ(ControlarGUI::xp, 10);
}

// ---- experience ----

struct XpCase {
  const char* name;
  int ganho, nivel;
  // A float because the lowest int divided by -1 gives 2147483648, one more than an int can hold.
  float gain;
};

class MonsterXp : public MonsterFixture, public ::testing::WithParamInterface<XpCase> {};

// The division drops the fraction: 10 / 3 adds 3, 10 / 4 adds 2 and 10 / 11 adds nothing. Level 0
// adds nothing instead of dividing by zero. The label keeps showing the undivided value, so at
// level 3 it reads "+10" while 3 points are added.
TEST_P(MonsterXp, GainIsTheValueDividedByTheLevelInWholeNumbers) {
  const XpCase& c = GetParam();
  ControlarGUI::nivel = c.nivel;
  ControlarGUI::xp = 100;
  Monster& m = monster({0, 0, 0}, [&](Monster& m) { m.GanhoXp = c.ganho; });
  rf::GameObject* label = m.ganhoXp.get();
  EXPECT_FALSE(label->activeSelf());
  EXPECT_EQ(label->getComponentInChildren<rf::Text>()->text, "+" + std::to_string(c.ganho));
  // Takes exactly the whole life, so reaching 0 already counts as death.
  m.DiminuirVida(10);
  // In the largest case 100 + 2147483648 rounds back to 2147483648, because floats of that size
  // lie 256 apart.
  EXPECT_EQ(ControlarGUI::xp, 100 + c.gain);
  EXPECT_TRUE(label->activeSelf());
  EXPECT_EQ(label->getComponentInChildren<rf::Text>()->text, "+" + std::to_string(c.ganho));
}

INSTANTIATE_TEST_SUITE_P(
    Levels, MonsterXp,
    ::testing::Values(XpCase{"Level1", 10, 1, 10}, XpCase{"Level3", 10, 3, 3}, XpCase{"Level4", 10, 4, 2},
                      XpCase{"Level11", 10, 11, 0}, XpCase{"Level0AddsNothing", 10, 0, 0},
                      XpCase{"Level2", 250, 2, 125},
                      // No overflow where a plain int division would trap.
                      XpCase{"LowestIntOverMinusOne", -2147483647 - 1, -1, 2147483648.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- death and the fall ----

struct FallCase {
  // Serves both as the name given to the monster, which decides the fall, and as the source of the
  // test's name.
  const char* name;
  bool falls;
};

class MonsterFall : public MonsterFixture, public ::testing::WithParamInterface<FallCase> {};

// Death stops the horizontal movement but keeps the vertical one, and only the gravity scale
// differs between names. "Dragon(Clone)" shows that the whole name must match, not just its
// beginning.
TEST_P(MonsterFall, OnlyDragonAndAbelhaFall) {
  const FallCase& c = GetParam();
  Monster& m = monster(
      {0, 3, 0}, [](Monster& m) { m.Run = true; }, c.name);
  // Set after creation, so it replaces the walking velocity and gives death a known movement on
  // both axes to act on.
  m.MonsterRgb->setVelocity({-3, 0.5f});
  m.DiminuirVida(100);
  EXPECT_EQ(m.MonsterRgb->velocity().x, 0);
  EXPECT_EQ(m.MonsterRgb->velocity().y, 0.5f);
  EXPECT_EQ(m.MonsterRgb->gravityScale(), c.falls ? 5 : 0);
  frames(30);
  // Without gravity, 0.5 units a second for half a second lifts the monster from 3 to 3.25.
  const float y = m.transform().position().y;
  EXPECT_FLOAT_EQ(m.transform().position().x, 0);
  if (c.falls)
    EXPECT_LT(y, 3 - 5);  // half a second at five times the gravity
  else
    EXPECT_NEAR(y, 3 + 0.25f, 0.02f);  // drifts on as it was moving
}

INSTANTIATE_TEST_SUITE_P(Names, MonsterFall,
                         ::testing::Values(FallCase{"Dragon", true}, FallCase{"Abelha", true},
                                           FallCase{"Monstro", false}, FallCase{"Dragon(Clone)", false}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           // Parentheses are not allowed in test names, so this one case is
                           // renamed.
                           return n == "Dragon(Clone)" ? std::string("DragonClone") : n;
                         });

// ---- walking ----

struct WalkCase {
  const char* name;
  bool run;
  float speed, speedGlobal;
  // Speed times the running speed at creation: -0.5 * 6 = -3. A negative value walks left, towards
  // the runner.
  float velocity;
};

class MonsterWalk : public MonsterFixture, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(MonsterWalk, WalksAtItsShareOfTheRunningSpeedOfItsCreation) {
  const WalkCase& c = GetParam();
  // Must be set before the monster is made, because the velocity is worked out once, at its
  // creation.
  PlayerController::SpeedGlobal = c.speedGlobal;
  Monster& m = monster({0, 0, 0}, [&](Monster& m) {
    m.Run = c.run;
    m.Speed = c.speed;
  });
  EXPECT_EQ(m.anim->getBool("Run"), c.run);
  EXPECT_FLOAT_EQ(m.MonsterRgb->velocity().x, c.velocity);
  PlayerController::SpeedGlobal = 9;  // later changes of the running speed do not reach it
  frames(60);
  EXPECT_FLOAT_EQ(m.MonsterRgb->velocity().x, c.velocity);
  // Sixty frames are one second, so the distance walked from 0 equals the velocity.
  EXPECT_NEAR(m.transform().position().x, c.velocity, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, MonsterWalk,
                         ::testing::Values(WalkCase{"HalfOfSix", true, -0.5f, 6, -3},
                                           WalkCase{"HalfOfNine", true, -0.5f, 9, -4.5f},
                                           WalkCase{"AwayFromTheRunner", true, 0.25f, 8, 2},
                                           WalkCase{"BeforeTheRunStarts", true, -0.5f, 0, 0},
                                           WalkCase{"Standing", false, -0.5f, 6, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- flash ----

TEST_F(MonsterFixture, FlashesRedForAFifthOfASecondAlsoWhenItDies) {
  // The hits fall at 0, 0.1 and 0.2 seconds, and the flash of each runs out on its own 0.2 seconds
  // later. A new hit does not extend a running flash.
  Monster& m = monster();
  m.DiminuirVida(1);
  EXPECT_EQ(m.sprite->tint, kRed);
  frames(6);  // 0.1 s
  m.DiminuirVida(1);
  frames(6);  // the first flash ends and turns the sprite white
  // White although the second hit is only 0.1 seconds old: the end of the first flash is not held
  // back by it.
  EXPECT_EQ(m.sprite->tint, kWhite);
  m.DiminuirVida(100);
  EXPECT_EQ(m.sprite->tint, kRed);
  // Death disables the component, yet the flash must still finish, or the beaten monster would
  // stay red.
  EXPECT_FALSE(m.enabled());
  frames(13);
  EXPECT_EQ(m.sprite->tint, kWhite);
}

TEST_F(MonsterFixture, ALifeOfZeroLeavesTheBarEmptyInsteadOfUndefined) {
  // With a full life of 0 the bar's share would be 4 / 0. The bar must read 0, while the remaining
  // life still goes from 5 to 4.
  Monster& m = monster({0, 0, 0}, [](Monster& m) {
    m.Life = 0;
    m.lifeAcaba = 5;
  });
  m.DiminuirVida(1);
  EXPECT_EQ(bar(m), 0);
  EXPECT_FLOAT_EQ(m.lifeAcaba, 4);
}

// ---- steady play ----

// Switching objects on and off (bullets, the pool's explosions, the "+XP"
// label) is the engine's activation and is left out: here the monsters' own
// work is measured, with an empty explosion pool and bullets that stay off.
TEST_F(MonsterFixture, ADozenMonstersShotAndFlashingAllocateNothing) {
  store.setFloat("forca", 4);
  std::vector<Monster*> pack;
  std::vector<rf::GameObject*> shots;
  for (int i = 0; i < 12; ++i) {
    pack.push_back(&monster({2.0f * i, 0, 0}, [](Monster& m) {
      m.Run = true;
      // Enough life for the monsters to survive all rounds, since a death would switch on the
      // label and spoil the measurement.
      m.Life = m.lifeAcaba = 1000;
    }));
    shots.push_back(&thing("Bullet", {100, 0, 0}));
    shots.back()->setActive(false);
  }
  for (auto& e : SpawnBulletController::explosionBala) e = nullptr;
  auto round = [&] {
    for (int i = 0; i < 12; ++i) {
      pack[i]->onContactEnter(collider(*shots[i]));
      pack[i]->DiminuirVida(0.5f);
    }
    // Twenty frames last a third of a second, longer than a flash, so each round's flashes have
    // ended before the next round starts new ones.
    frames(20);
  };
  round();  // the routine pool and the engine's lists reach their size
  // Counting starts after the warm-up round, so growth that happens once is left out and the two
  // measured rounds show the steady state.
  rftest::AllocationCounter counter;
  round();
  round();
  EXPECT_EQ(counter.count(), 0);
  // Each round costs 4 for the bullet and 0.5 for the laser, so three rounds leave 1000 - 13.5 =
  // 986.5. This proves that the measured rounds really did their work.
  for (Monster* m : pack) EXPECT_FLOAT_EQ(m->lifeAcaba, 1000 - 3 * 4.5f);
}

}  // namespace
