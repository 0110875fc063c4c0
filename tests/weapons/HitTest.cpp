// The one hit rule of every target: which tag is which shot, its damage from
// the stored keys with their fallbacks, whether the bullet is spent, and the
// impact explosion from the shared pool.
#include "weapons/Hit.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "../level/LevelFixture.h"
#include "platform/SettingsStore.h"
#include "platform/World.h"
#include "support/RunStateScope.h"
#include "weapons/SharedPools.h"

namespace {

using Hit::Shot;

// The targets' rules, as they declare them.
constexpr Hit::Rule kSpentAlways{};                  // dragon, robot boss, shield
constexpr Hit::Rule kMonster{.superFliesOn = true};  // monsters
constexpr Hit::Rule kMine{.runnerBullets = false};   // ship mines
constexpr Hit::Rule kBombRobot{.shipBullets = false, .superFliesOn = true, .superShowsImpact = false};

class HitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rf::installSettings(&store);
    rf::GameObject& templ = world.createTemplateObject("ExplosionBala");
    templ.addComponent<leveltest::ActivationSpot>();
    SharedPools::build({.ExplosionBala = &templ});
    leveltest::ActivationSpot::seen().clear();
  }
  void TearDown() override { rf::installSettings(nullptr); }

  rf::GameObject& bullet(const char* tag) {
    rf::GameObject& o = world.createObject(tag);
    o.setTag(tag);
    o.transform().setPosition({1.5f, 0.25f, 0});
    return o;
  }
  static int explosionsOn() {
    int n = 0;
    for (auto& e : SharedPools::explosionBala) n += e && e->activeSelf();
    return n;
  }

  rftest::RunStateScope runState;
  rf::SettingsStore store;
  rf::World world;
};

struct Case {
  const char* name;
  Hit::Rule rule;
  const char* tag;
  std::optional<float> stored;  // written to "forca" and "forcaSuper"; none: absent
  Shot shot;
  float damage;
  bool spent;
  bool impact;
};

// clang-format off
const Case kCases[] = {
  // Damage by tag, and the fallback of a stored value that is not above 0.
  {"Bullet",                   kSpentAlways, "Bullet",      4.0f,         Shot::normal, 4,   true,  true},
  {"BulletAbsentFallsBack",    kSpentAlways, "Bullet",      std::nullopt, Shot::normal, 300, true,  true},
  {"BulletZeroFallsBack",      kSpentAlways, "Bullet",      0.0f,         Shot::normal, 300, true,  true},
  {"BulletNegativeFallsBack",  kSpentAlways, "Bullet",      -5.0f,        Shot::normal, 300, true,  true},
  {"ShipBullet",               kSpentAlways, "BulletNave",  4.0f,         Shot::normal, 4,   true,  true},
  {"ShipBulletFallsBack",      kSpentAlways, "BulletNave",  -5.0f,        Shot::normal, 300, true,  true},
  {"Super",                    kSpentAlways, "SuperBullet", 7.0f,         Shot::super,  7,   true,  true},
  {"SuperAbsentFallsBack",     kSpentAlways, "SuperBullet", std::nullopt, Shot::super,  800, true,  true},
  {"SuperNegativeFallsBack",   kSpentAlways, "SuperBullet", -5.0f,        Shot::super,  800, true,  true},
  {"OtherTagIsNoShot",         kSpentAlways, "Dead",        4.0f,         Shot::none,   0,   false, false},
  // What each kind of target lets through.
  {"MonsterBulletSpent",       kMonster,     "Bullet",      4.0f,         Shot::normal, 4,   true,  true},
  {"MonsterSuperFliesOn",      kMonster,     "SuperBullet", 7.0f,         Shot::super,  7,   false, true},
  {"BombRobotBulletSpent",     kBombRobot,   "Bullet",      4.0f,         Shot::normal, 4,   true,  true},
  {"BombRobotSuperNoImpact",   kBombRobot,   "SuperBullet", std::nullopt, Shot::super,  800, false, false},
  {"BombRobotShipBulletPasses",kBombRobot,   "BulletNave",  4.0f,         Shot::none,   0,   false, false},
  {"MineShipBulletSpent",      kMine,        "BulletNave",  -5.0f,        Shot::normal, 300, true,  true},
  {"MineBulletPasses",         kMine,        "Bullet",      4.0f,         Shot::none,   0,   false, false},
  {"MineSuperPasses",          kMine,        "SuperBullet", 4.0f,         Shot::none,   0,   false, false},
};
// clang-format on

class HitCases : public HitTest, public ::testing::WithParamInterface<Case> {};

TEST_P(HitCases, TheTagGivesTheShotItsDamageAndWhetherItIsSpent) {
  const Case& c = GetParam();
  if (c.stored) {
    store.setFloat("forca", *c.stored);
    store.setFloat("forcaSuper", *c.stored);
  }
  rf::GameObject& b = bullet(c.tag);
  const int turn = SharedPools::conteExplosion;
  const Hit::Result r = Hit::take(b, c.rule);

  EXPECT_EQ(r.shot, c.shot);
  EXPECT_EQ(static_cast<bool>(r), c.shot != Shot::none);
  EXPECT_FLOAT_EQ(r.damage, c.damage);
  EXPECT_EQ(b.activeSelf(), !c.spent);
  EXPECT_EQ(explosionsOn(), c.impact ? 1 : 0);
  // The pool's turn moves for every shot, shown or not, and for nothing else.
  EXPECT_EQ(SharedPools::conteExplosion != turn, c.shot != Shot::none);
  if (c.impact) {
    const rf::GameObject* e = SharedPools::explosionBala[SharedPools::conteExplosion].get();
    ASSERT_TRUE(e && e->activeSelf());
    EXPECT_FLOAT_EQ(e->transform().position().x, 1.7f);
    EXPECT_FLOAT_EQ(e->transform().position().y, 0.25f);
    EXPECT_EQ(e->transform().position().z, 0);
  }
  // Nothing is written back: a target reads, the runner's creation stores.
  EXPECT_EQ(store.getFloat("forca"), c.stored.value_or(0));
}

INSTANTIATE_TEST_SUITE_P(Tags, HitCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HitTest, AnImpactStillInUseRestartsAtTheNewBullet) {
  for (auto& e : SharedPools::explosionBala) e->setActive(true);
  leveltest::ActivationSpot::seen().clear();
  rf::GameObject& b = bullet("Bullet");
  Hit::take(b, kSpentAlways);
  EXPECT_EQ(leveltest::ActivationSpot::seen().size(), 1u) << "switched off and on again";
  EXPECT_EQ(explosionsOn(), SharedPools::kExplosionBala);
}

TEST_F(HitTest, ATargetThatTookItsExplosionShowsThatOneAndTheTurnStays) {
  rf::GameObject* mine = SharedPools::explosionBala[5].get();
  const int turn = SharedPools::conteExplosion;
  Hit::take(bullet("Bullet"), kBombRobot, mine);
  EXPECT_TRUE(mine->activeSelf());
  EXPECT_EQ(SharedPools::conteExplosion, turn);
  // Without a pool (its scene gone), a hit still spends the bullet and does its damage.
  rf::GameObject& b = bullet("Bullet");
  const Hit::Result r = Hit::take(b, kSpentAlways, nullptr);
  EXPECT_FALSE(b.activeSelf());
  EXPECT_FLOAT_EQ(r.damage, 300);
}

}  // namespace
