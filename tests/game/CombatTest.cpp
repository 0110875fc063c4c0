// Combat on foot with the game's own data: the bot's runs earn experience
// from the monsters it shoots, and the shop's damage upgrades change how many
// shots a monster takes.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "enemies/Monster.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "platform/SettingsStore.h"
#include "platform/World.h"
#include "progress/ManipularLoja.h"
#include "run/PlayerController.h"
#include "support/ProgramRun.h"
#include "support/RunStateScope.h"
#include "weapons/SpawnBulletController.h"

namespace {

const std::string kAssets = RUNFIRE_SOURCE_ASSETS;

// Five minutes of the bot on a few seeds: it shoots what is ahead, so every
// run kills monsters, gains experience and reaches the second level alive.
TEST(GameCombat, TheBotKillsMonstersGainsExperienceAndLevelsUp) {
  rftest::TestFolder folder{"runfire-combat"};
  for (int seed : {1, 4, 7}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string data = (folder.path() / ("data" + std::to_string(seed))).string();
    rftest::Outcome r = rftest::runProgram(folder.path(), "--assets '" + kAssets + "' --data-dir '" + data +
                                                              "' --headless --scene Jogo --bot --seconds 300 "
                                                              "--report --seed " +
                                                              std::to_string(seed));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json report = nlohmann::json::parse(r.out);
    const nlohmann::json& state = report["state"];
    EXPECT_GE(state["Monster.mortos"].get<int>(), 10);
    EXPECT_GE(state["ControlarGUI.nivel"].get<int>(), 2);
    EXPECT_FALSE(report["flags"]["Dead"].get<bool>());
  }
}

class ShopDamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rf::installSettings(&store);
    rf::installInput(&input);
    input.setScreenSize(1920, 1080);
    rf::resetLayerCollisions();
    world.setAssetRoot(kAssets);
  }
  void TearDown() override {
    rf::installInput(nullptr);
    rf::installSettings(nullptr);
    rf::resetLayerCollisions();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(1.0 / 60.0);
  }

  rftest::RunStateScope runState;
  rf::SettingsStore store;
  rf::Input input;
  rf::World world;
};

struct Upgrades {
  int purchases;  // of the normal shot's damage
  int shots;      // that the standing monster (900 life) takes
};

// The upgrades bought in the shop scene reach the run: the runner's creation
// keeps the bought "forca" and every bullet hit reads it.
TEST_F(ShopDamageTest, EachUpgradeOfTheShotCutsTheShotsAStandingMonsterTakes) {
  // forca: 300 at first, then 500, 800, 900, 1000.
  const Upgrades cases[] = {{0, 3}, {1, 2}, {2, 2}, {3, 1}, {4, 1}};
  for (const Upgrades& c : cases) {
    SCOPED_TRACE(std::to_string(c.purchases) + " purchases");
    store.setInt("bulletNivel", 0);
    store.setFloat("forca", 0);  // the runner's creation writes back its fallback, 300
    store.setFloat("Coins", 10000);
    ASSERT_TRUE(world.loadSceneNow("UpGrade")) << world.lastError();
    auto* shop = world.findObject("Canvas")->getComponent<ManipularLoja>();
    ASSERT_NE(shop, nullptr);
    for (int i = 0; i < c.purchases; ++i) shop->comprar(1);
    ASSERT_EQ(store.getInt("bulletNivel"), c.purchases);

    ASSERT_TRUE(world.loadSceneNow("Jogo")) << world.lastError();
    rf::GameObject* player = world.findObject("Player");
    player->getComponent<PlayerController>()->Inicio();
    std::vector<rf::GameObject*> segments;
    world.findObjectsWithTag("Fim", segments);
    for (rf::GameObject* s : segments) world.destroy(*s);
    frames(1);

    rf::GameObject* templ = world.loadTemplate("Monstro Parado");
    ASSERT_NE(templ, nullptr);
    rf::GameObject& copy = rf::instantiate(*templ, {player->transform().position().x + 12, 0, 0}, 0);
    auto* monster = copy.getComponent<Monster>();
    ASSERT_NE(monster, nullptr);
    auto* gun = world.findObject("Arma")->getComponent<SpawnBulletController>();

    int shots = 0;
    while (!monster->morto() && shots < 6) {
      gun->Shoot();
      ++shots;
      rf::GameObject* bullet = gun->bulletList[gun->conte].get();
      for (int f = 0; f < 90 && bullet->activeSelf(); ++f) frames(1);
      ASSERT_FALSE(bullet->activeSelf()) << "shot " << shots << " missed";
    }
    EXPECT_TRUE(monster->morto());
    EXPECT_EQ(shots, c.shots);
  }
}

}  // namespace
