// The game's dragon templates for the level table: five of them,
// each a stand-in that shows the boss and goes after its time.

#include <gtest/gtest.h>

#include <string>

#include "platform/Drawing.h"
#include "platform/World.h"
#include "progress/Temporario.h"

namespace {

TEST(BossTemplates, FiveOfEachLoadAndEachCopyGoesAfterItsTime) {
  rf::World world;
  world.setAssetRoot(RUNFIRE_SOURCE_ASSETS);
  for (const char* kind : {"BossDragon "}) {
    for (int k = 1; k <= 5; ++k) {
      const std::string name = kind + std::to_string(k);
      SCOPED_TRACE(name);
      rf::GameObject* t = world.loadTemplate(name);
      ASSERT_NE(t, nullptr) << world.lastError();
      ASSERT_NE(t->getComponent<rf::Sprite>(), nullptr);
      auto* temporario = t->getComponent<Temporario>();
      ASSERT_NE(temporario, nullptr);
      rf::Ref<rf::GameObject> copy(&world.instantiate(*t, {3, 4, 0}, 0));
      EXPECT_EQ(copy->name(), name + "(Clone)");
      const double gone = world.time().time + temporario->tempo;
      while (copy && world.time().time < gone + 1) world.frame(1.0 / 60);
      EXPECT_FALSE(copy);
      EXPECT_NEAR(world.time().time, gone, 2.0 / 60);
    }
  }
}

}  // namespace
