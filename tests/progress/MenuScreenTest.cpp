// The menu's labels show the stored record and coins; Play asks for the game.

#include <gtest/gtest.h>

#include "platform/Physics.h"
#include "platform/SettingsStore.h"
#include "platform/Ui.h"
#include "platform/World.h"
#include "progress/MenuScreen.h"
#include "game/StoredKeys.h"

namespace {

class MenuScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { rf::installSettings(&store); }
  void TearDown() override {
    rf::installSettings(nullptr);
    // Loading the game scene changes the process-wide layer table.
    rf::resetLayerCollisions();
  }

  // A menu object with its two labels; creation shows the stored values.
  MenuScreen& makeMenu() {
    rf::GameObject& r = world.createObject("Recorde");
    recorde = &r.addComponent<rf::Text>();
    rf::GameObject& m = world.createObject("Moedas");
    moedas = &m.addComponent<rf::Text>();
    rf::GameObject& o = world.createObject("Menu");
    o.setActive(false);
    MenuScreen& menu = o.addComponent<MenuScreen>();
    menu.recorde = recorde;
    menu.moedas = moedas;
    o.setActive(true);
    return menu;
  }

  rf::SettingsStore store;
  rf::World world;
  rf::Text* recorde = nullptr;
  rf::Text* moedas = nullptr;
};

struct Stored {
  float recorde, coins;
  const char* recordeText;
  const char* coinsText;
};

TEST_F(MenuScreenTest, ShowsTheRecordTruncatedAndTheCoinsOwned) {
  const Stored cases[] = {
      {0, 0, "0", "X0"},
      {123.9f, 57, "123", "X57"},
      {99999.5f, 11343, "99999", "X11343"},
  };
  for (const Stored& c : cases) {
    store.setFloat(StoredKeys::Recorde, c.recorde);
    store.setFloat(StoredKeys::Coins, c.coins);
    makeMenu();
    EXPECT_EQ(recorde->text, c.recordeText) << c.recorde;
    EXPECT_EQ(moedas->text, c.coinsText) << c.coins;
  }
}

TEST_F(MenuScreenTest, ShowsTheValuesAgainWhenSwitchedBackOn) {
  MenuScreen& menu = makeMenu();
  store.setFloat(StoredKeys::Coins, 40);
  menu.gameObject().setActive(false);
  menu.gameObject().setActive(true);
  EXPECT_EQ(moedas->text, "X40");
}

TEST_F(MenuScreenTest, PlayLoadsTheGameSceneBetweenFrames) {
  world.setAssetRoot(RUNFIRE_SOURCE_ASSETS);
  ASSERT_TRUE(world.loadSceneNow("Menu")) << world.lastError();
  MenuScreen* menu = world.findComponent<MenuScreen>();
  ASSERT_NE(menu, nullptr);
  menu->Play();
  EXPECT_EQ(world.sceneName(), "Menu");
  world.frame(1.0 / 60);
  EXPECT_EQ(world.sceneName(), "Jogo");
}

}  // namespace
