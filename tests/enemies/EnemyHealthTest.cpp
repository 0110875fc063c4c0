// EnemyHealth: a bar drained at a damage rate per second.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enemies/EnemyHealth.h"
#include "platform/SettingsStore.h"
#include "platform/World.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

class EnemyHealthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rf::installSettings(&store);
    world.setAssetRoot(RUNFIRE_TEST_DATA "/enemies");
    ASSERT_TRUE(world.loadSceneNow("Arena")) << world.lastError();
    rf::GameObject* t = world.loadTemplate("Barra de Vida");
    ASSERT_NE(t, nullptr) << world.lastError();
    object = &rf::instantiate(*t, {3, 2, 0}, 0);
    health = object->getComponent<EnemyHealth>();
  }
  void TearDown() override { rf::installSettings(nullptr); }
  float bar() const { return health->healthBar->transform().localScale().x; }
  std::vector<rf::GameObject*> explosions() const {
    std::vector<rf::GameObject*> out;
    world.findObjectsWithTag("Estouro", out);
    return out;
  }
  // Frames of damage at `rate` per second until the object is off (at most
  // `limit`); the number of frames.
  int drain(float rate, int limit) {
    int n = 0;
    while (object->activeSelf() && n < limit) {
      world.frame(kFrame);
      health->giveDamage(rate);
      ++n;
    }
    return n;
  }

  rf::SettingsStore store;
  rf::World world;
  rf::GameObject* object = nullptr;
  EnemyHealth* health = nullptr;
};

TEST_F(EnemyHealthTest, AFullBarLastsHealthOverTheRate) {
  EXPECT_EQ(health->Health, 50);
  EXPECT_EQ(health->healthBar->name(), "Barra");
  const int frames = drain(100, 1000);
  // Half a second of frames (the last one may fall either side in floats).
  EXPECT_GE(frames, 30);
  EXPECT_LE(frames, 31);
  EXPECT_FALSE(object->activeSelf());
  ASSERT_EQ(explosions().size(), 1u);
  EXPECT_EQ(explosions().front()->name(), "Estouro(Clone)");
  EXPECT_EQ(explosions().front()->transform().position().x, 3);
  // Full again for its next use, the height kept.
  EXPECT_EQ(bar(), 1);
  EXPECT_FLOAT_EQ(health->healthBar->transform().localScale().y, 0.3f);
}

TEST_F(EnemyHealthTest, DrainsInProportionToTheFrameTime) {
  world.frame(kFrame);
  health->giveDamage(30);
  EXPECT_FLOAT_EQ(bar(), 1 - static_cast<float>(kFrame) * 30 / 50);
  EXPECT_TRUE(object->activeSelf());
  EXPECT_TRUE(explosions().empty());
}

TEST_F(EnemyHealthTest, AHealthThatIsNotPositiveLeavesTheBarAsItIs) {
  for (float h : {0.0f, -10.0f}) {
    health->Health = h;
    world.frame(kFrame);
    health->giveDamage(100);
    EXPECT_EQ(bar(), 1) << h;
    EXPECT_TRUE(object->activeSelf()) << h;
  }
}

}  // namespace
