// The menu's labels show the stored record and coins; Play goes through the
// loader; Quit asks, and ends the program.

#include <gtest/gtest.h>

#include "game/StoredKeys.h"
#include "platform/Physics.h"
#include "platform/ProgramExit.h"
#include "platform/SettingsStore.h"
#include "platform/Ui.h"
#include "platform/World.h"
#include "progress/MenuScreen.h"

namespace {

// Checks the menu in two ways: its labels on a bare menu built by makeMenu(), and Play and Quit in
// the game's own "Menu" scene. The labels are filled from the installed store when the menu object
// is switched on, so values must be stored before that moment. The store is a member declared
// ahead of the world and so outlives it, though TearDown uninstalls it first.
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
    // Kept inactive until both labels are assigned; otherwise the menu would come on with nothing
    // to write to. Switching it on below is what shows the values.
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
  // The record loses its fraction without rounding, so 99999.5 reads "99999", while the coins keep
  // theirs.
  const Stored cases[] = {
      {0, 0, "0", "X0"},
      {123.9f, 57, "123", "X57"},
      {99999.5f, 11343, "99999", "X11343"},
      // Coins come in fractions from the shop's refunds: shown as the game-over screen shows them.
      {10, 12.5f, "10", "X12.5"},
  };
  for (const Stored& c : cases) {
    store.setFloat(StoredKeys::Recorde, c.recorde);
    store.setFloat(StoredKeys::Coins, c.coins);
    // Each call adds another menu and two more labels to the same world; recorde and moedas then
    // point at the newest pair, which is the one checked.
    makeMenu();
    EXPECT_EQ(recorde->text, c.recordeText) << c.recorde;
    EXPECT_EQ(moedas->text, c.coinsText) << c.coins;
  }
}

TEST_F(MenuScreenTest, ShowsTheValuesAgainWhenSwitchedBackOn) {
  MenuScreen& menu = makeMenu();
  // Stored after the menu has already shown its values, so "X40" can only come from switching it
  // off and on.
  store.setFloat(StoredKeys::Coins, 40);
  menu.gameObject().setActive(false);
  menu.gameObject().setActive(true);
  EXPECT_EQ(moedas->text, "X40");
}

TEST_F(MenuScreenTest, PlayGoesThroughTheLoadingScreen) {
  world.setAssetRoot(RUNFIRE_SOURCE_ASSETS);
  ASSERT_TRUE(world.loadSceneNow("Menu")) << world.lastError();
  MenuScreen* menu = world.findComponent<MenuScreen>();
  ASSERT_NE(menu, nullptr);
  menu->Play();
  bool sawLoading = false;
  // Gives up after 600 frames, ten seconds of game time, so a load that never ends fails the test
  // instead of hanging it.
  for (int i = 0; i < 600 && world.sceneName() != "Jogo"; ++i) {
    world.frame(1.0 / 60);
    // The loading scene is gone by the time the loop ends, so its appearance has to be noted along
    // the way.
    sawLoading = sawLoading || world.sceneName() == "LoadingScene";
  }
  EXPECT_TRUE(sawLoading);
  EXPECT_EQ(world.sceneName(), "Jogo");
}

TEST_F(MenuScreenTest, QuitAsksAndTheSecondAskTakesTheQuestionBack) {
  world.setAssetRoot(RUNFIRE_SOURCE_ASSETS);
  ASSERT_TRUE(world.loadSceneNow("Menu")) << world.lastError();
  MenuScreen* menu = world.findComponent<MenuScreen>();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->confirmarSair);
  // The exit request is process-wide: cleared here so an earlier one cannot count, and again at
  // the end so later tests do not see this one.
  rf::clearProgramExit();
  EXPECT_FALSE(menu->confirmarSair->activeSelf());
  menu->PerguntarSair();
  EXPECT_TRUE(menu->confirmarSair->activeSelf());
  menu->PerguntarSair();
  EXPECT_FALSE(menu->confirmarSair->activeSelf());
  EXPECT_FALSE(rf::programExitRequested());
  // The question is closed at this point, so Sair() requests the exit without depending on it
  // being open.
  menu->Sair();
  EXPECT_TRUE(rf::programExitRequested());
  rf::clearProgramExit();
}

}  // namespace
