// The upgrade shop, in the game's own "UpGrade" scene: its table of
// upgrades, the rows made from the row template, labels and bars on opening,
// purchases, the maximum level, the reset and leaving.

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "ProgressFixture.h"
#include "game/StoredKeys.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "progress/LinhaLoja.h"
#include "progress/ManipularLoja.h"
#include "progress/SceneController.h"

using namespace progresstest;

namespace {

// Drives the upgrade shop through the store and the labels, bars and buttons of its scene. A test
// fills the store first, then open() loads the scene, which shows what is stored, and then calls
// the shop and checks both the store and the display. The three tables run in parallel: index i
// names one attribute's row, its level key and its value key, while comprar() takes i + 1. So
// comprar(1) concerns "Tiro", "bulletNivel" and "forca".
const char* const kRows[] = {"Tiro", "SuperTiro", "Coracao", "VidaCorredor", "VidaNave"};
const char* const kLevelKeys[] = {"bulletNivel", "superBulletNivel", "vidaNivel", "playerNivel", "naveNivel"};
const char* const kValueKeys[] = {"forca", "forcaSuper", "ganhoVida", "vidaPlayer", "vidaNave"};

class ManipularLojaTest : public ProgressFixture {
 protected:
  void SetUp() override {
    world.setAssetRoot(RUNFIRE_SOURCE_ASSETS);
    input.setScreenSize(1920, 1080);  // the reference canvas, one pixel per canvas pixel
    rf::installInput(&input);
  }
  void TearDown() override { rf::installInput(nullptr); }
  void open() {
    load("UpGrade");
    shop = &component<ManipularLoja>("Canvas");
  }
  std::string price(int i) { return label((std::string("Canvas/") + kRows[i] + "/Preco").c_str()); }
  float bar(int i) { return scaleX((std::string("Canvas/") + kRows[i] + "/Moldura/Barra").c_str()); }
  std::string coins() { return label("Canvas/Moedas/Valor"); }
  LinhaLoja& row(const ManipularLoja::Upgrade& u) {
    return component<LinhaLoja>(("Canvas/" + std::string(u.row)).c_str());
  }
  rf::Input input;
  ManipularLoja* shop = nullptr;
};

// Each upgrade moves a stored pair of its own (two rows sharing a key would
// buy each other's levels, a row on "Coins" would pay with its own value),
// and every level gives more than the one before; a value not above 0 reads
// as missing, and the runner would get the fallback instead.
TEST(ManipularLojaTable, EveryUpgradeHasKeysOfItsOwnAndValuesThatRiseAboveZero) {
  std::set<std::string_view> keys = {StoredKeys::Coins, StoredKeys::Recorde, StoredKeys::SpeedGlobal};
  std::set<std::string_view> rows;
  for (const ManipularLoja::Upgrade& u : ManipularLoja::upgrades()) {
    SCOPED_TRACE(std::string(u.row));
    EXPECT_TRUE(rows.insert(u.row).second) << "two rows of that name";
    EXPECT_FALSE(u.label.empty());
    for (std::string_view key : {u.levelKey, u.valueKey}) {
      EXPECT_FALSE(key.empty());
      EXPECT_TRUE(keys.insert(key).second) << "\"" << key << "\" is another stored value's key as well";
    }
    EXPECT_GT(u.values[0], 0);
    for (size_t l = 1; l < u.values.size(); ++l) EXPECT_GT(u.values[l], u.values[l - 1]) << "level " << l + 1;
  }
}

// Every upgrade of the table gets its row from the template, under the shop:
// named after it, between the title and the buttons below, under the one
// before without touching it, showing its name, and its BUY buys that
// upgrade and no other.
TEST_F(ManipularLojaTest, EachUpgradeGetsAWorkingRowOfTheTemplate) {
  store.setFloat("Coins", 1e6f);
  open();
  float above = component<rf::UiRect>("Canvas/Titulo").screenRect().y;
  const rf::Rect reset = component<rf::UiRect>("Canvas/Zerar").screenRect();
  for (const ManipularLoja::Upgrade& u : ManipularLoja::upgrades()) {
    SCOPED_TRACE(std::string(u.row));
    LinhaLoja& r = row(u);
    const rf::Rect rect = r.gameObject().getComponent<rf::UiRect>()->screenRect();
    EXPECT_LT(rect.y + rect.h, above);
    EXPECT_GT(rect.y, reset.y + reset.h);
    above = rect.y;
    ASSERT_TRUE(r.nome && r.barra && r.preco && r.comprar);
    EXPECT_EQ(r.nome->text, u.label);
    ASSERT_TRUE(r.comprar->click());
    EXPECT_EQ(store.getFloat(u.valueKey), u.values[0]);
    EXPECT_FLOAT_EQ(r.barra->transform().localScale().x, 0.0925f);
    EXPECT_EQ(r.preco->text, "$1000");
  }
  for (const ManipularLoja::Upgrade& u : ManipularLoja::upgrades())
    EXPECT_EQ(store.getInt(u.levelKey), 1) << u.levelKey;
}

// The shop makes its rows after the scene is built, so they would paint over
// the reset question unless it sorts above them: open, it covers every BUY.
TEST_F(ManipularLojaTest, TheResetQuestionCoversEveryRow) {
  store.setFloat("Coins", 1e6f);
  open();
  auto buyAtItsCentre = [&](const ManipularLoja::Upgrade& u) {
    const rf::Rect r = row(u).comprar->gameObject().getComponent<rf::UiRect>()->screenRect();
    return rf::Ui::buttonAt({r.x + r.w / 2, r.y + r.h / 2}) == row(u).comprar.get();
  };
  frames(1);
  for (const ManipularLoja::Upgrade& u : ManipularLoja::upgrades()) EXPECT_TRUE(buyAtItsCentre(u)) << u.row;
  shop->PerguntarZerar();
  frames(1);
  for (const ManipularLoja::Upgrade& u : ManipularLoja::upgrades()) EXPECT_FALSE(buyAtItsCentre(u)) << u.row;
}

TEST_F(ManipularLojaTest, AFreshStoreShowsEmptyBarsTheFirstPriceAndNoCoins) {
  open();
  for (int i = 0; i < 5; ++i) {
    // Keys that were never stored read as level 0, which gives a bar scaled to 0 and the price of
    // level 1, 500.
    EXPECT_EQ(bar(i), 0) << kRows[i];
    EXPECT_EQ(price(i), "$500") << kRows[i];
  }
  EXPECT_EQ(coins(), "X0");
}

TEST_F(ManipularLojaTest, OpeningShowsEachStoredLevelAsABarAndThePriceOfTheNext) {
  const int levels[] = {1, 2, 3, 4, 0};
  for (int i = 0; i < 5; ++i) store.setInt(kLevelKeys[i], levels[i]);
  store.setFloat("Coins", 1234.5f);
  open();
  const char* prices[] = {"$1000", "$2000", "$5000", "MAX", "$500"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(price(i), prices[i]) << kRows[i];
    // The bar grows by 0.0925 for each level owned: level 3 gives 0.2775 and the last level, 4,
    // gives 0.37.
    EXPECT_NEAR(bar(i), levels[i] * 0.0925f, 1e-6) << kRows[i];
  }
  EXPECT_EQ(coins(), "X1234.5");
}

TEST_F(ManipularLojaTest, BuyingALevelStoresItsValueThenPaysThenRaisesTheLevel) {
  store.setFloat("Coins", 500);
  open();
  std::vector<std::string> writes;
  // Observed only after the setup and the opening, so the list holds nothing but the writes of the
  // purchase, in order.
  store.setWriteObserver([&](std::string_view key, auto) { writes.emplace_back(key); });
  rf::LogCapture log;
  shop->comprar(1);
  // The observer refers to the local list, while the store outlives the test body, so it has to be
  // taken off before the test returns.
  store.setWriteObserver(nullptr);
  EXPECT_EQ(writes, (std::vector<std::string>{"forca", "Coins", "bulletNivel"}));
  EXPECT_EQ(store.getFloat("Coins"), 0);
  EXPECT_EQ(store.getFloat("forca"), 500);
  EXPECT_EQ(store.getInt("bulletNivel"), 1);
  EXPECT_FLOAT_EQ(bar(0), 0.0925f);
  EXPECT_EQ(price(0), "$1000");
  EXPECT_EQ(coins(), "X0");
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"500"}));
}

TEST_F(ManipularLojaTest, EachAttributeGetsTheValueOfItsNewLevel) {
  struct Case {
    int valor, level;
    float value;
    const char* priceAfter;
  };
  // The level is the one owned before buying; the value and the price belong to the state after
  // it. In the first case bulletNivel goes from 2 to 3, forca becomes 900 and the next level costs
  // 5000.
  const Case cases[] = {
      {1, 2, 900, "$5000"}, {2, 0, 1000, "$1000"}, {3, 2, 800, "$5000"},
      {4, 3, 3000, "MAX"},  {5, 1, 2000, "$2000"}, {2, 3, 1600, "MAX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "valor " << c.valor << " at level " << c.level);
    store.setInt(kLevelKeys[c.valor - 1], c.level);
    // Refilled for every case, as the store carries over between them; 6000 covers even the
    // dearest level, 5000.
    store.setFloat("Coins", 6000);
    open();
    shop->comprar(c.valor);
    EXPECT_EQ(store.getFloat(kValueKeys[c.valor - 1]), c.value);
    EXPECT_EQ(store.getInt(kLevelKeys[c.valor - 1]), c.level + 1);
    EXPECT_EQ(store.getFloat("Coins"), 6000 - ManipularLoja::preco(c.level));
    EXPECT_EQ(price(c.valor - 1), c.priceAfter);
  }
}

TEST_F(ManipularLojaTest, TheFourthLevelCosts5000AndFillsTheBarAndNothingIsBoughtBeyondIt) {
  store.setInt("playerNivel", 3);
  store.setFloat("Coins", 5000);
  open();
  shop->comprar(4);
  EXPECT_EQ(store.getFloat("Coins"), 0);
  EXPECT_EQ(store.getInt("playerNivel"), 4);
  EXPECT_EQ(store.getFloat("vidaPlayer"), 3000);
  EXPECT_FLOAT_EQ(bar(3), 0.37f);
  EXPECT_EQ(price(3), "MAX");
  // Again at the maximum: nothing paid, nothing raised, still "MAX".
  store.setFloat("Coins", 7);
  // The coins were changed behind the shop's back, so the "X7" below shows that a refused purchase
  // still reads the coin label afresh.
  shop->comprar(4);
  EXPECT_EQ(store.getFloat("Coins"), 7);
  EXPECT_EQ(store.getInt("playerNivel"), 4);
  EXPECT_FLOAT_EQ(bar(3), 0.37f);
  EXPECT_EQ(price(3), "MAX");
  EXPECT_EQ(coins(), "X7");
}

TEST_F(ManipularLojaTest, WithoutEnoughCoinsOrWithAnUnknownAttributeOnlyTheCoinLabelIsWritten) {
  store.setInt("vidaNivel", 2);
  store.setFloat("Coins", 1999);
  open();
  store.setFloat("Coins", 1998);  // spent elsewhere since the shop opened
  const int past = static_cast<int>(ManipularLoja::upgrades().size()) + 1;  // no such upgrade
  for (int valor : {3, 0, past, -1}) {
    SCOPED_TRACE(valor);
    shop->comprar(valor);
    EXPECT_EQ(store.getFloat("Coins"), 1998);
    EXPECT_EQ(store.getInt("vidaNivel"), 2);
    EXPECT_EQ(store.getFloat("ganhoVida"), 0);
    EXPECT_EQ(price(2), "$2000");
    EXPECT_EQ(coins(), "X1998");
  }
}

TEST_F(ManipularLojaTest, TheResetZeroesEveryKeyInOrderAndLeavesTheDisplayUntilTheShopOpensAgain) {
  for (int i = 0; i < 5; ++i) {
    store.setInt(kLevelKeys[i], 2);
    store.setFloat(kValueKeys[i], 1234);
  }
  store.setFloat("Coins", 600);
  open();
  std::vector<std::string> writes;
  store.setWriteObserver([&](std::string_view key, auto) { writes.emplace_back(key); });
  shop->atribuirZero();
  store.setWriteObserver(nullptr);
  // The game's own order for these ten keys; the reset writes nothing but
  // the keys of the upgrades, and every one of them ends at 0.
  std::vector<std::string> original;
  for (const std::string& w : writes)
    if (std::count(std::begin(kLevelKeys), std::end(kLevelKeys), w) ||
        std::count(std::begin(kValueKeys), std::end(kValueKeys), w))
      original.push_back(w);
  EXPECT_EQ(original, (std::vector<std::string>{"naveNivel", "playerNivel", "vidaNivel", "superBulletNivel",
                                                "bulletNivel", "forca", "forcaSuper", "ganhoVida", "vidaNave",
                                                "vidaPlayer"}));
  EXPECT_EQ(writes.size(), 2 * ManipularLoja::upgrades().size());
  for (const ManipularLoja::Upgrade& u : ManipularLoja::upgrades()) {
    EXPECT_EQ(store.getInt(u.levelKey), 0) << u.levelKey;
    EXPECT_EQ(store.getFloat(u.valueKey), 0) << u.valueKey;
  }
  for (int i = 0; i < 5; ++i) EXPECT_EQ(price(i), "$2000");  // the old display
  // The next purchase starts from level 0 in the store.
  shop->comprar(1);
  EXPECT_EQ(store.getInt("bulletNivel"), 1);
  EXPECT_EQ(store.getFloat("Coins"), 100);
  EXPECT_EQ(price(0), "$1000");
}

// BUY is shown disabled, and cannot be pressed, while the coins are short or
// the level is the last; purchases refresh every row.
TEST_F(ManipularLojaTest, BuyIsDisabledWhileTheCoinsAreShortOrTheLevelIsTheLast) {
  store.setInt("bulletNivel", 0);       // $500
  store.setInt("superBulletNivel", 1);  // $1000
  store.setInt("vidaNivel", 4);         // MAX
  store.setInt("playerNivel", 3);       // $5000
  store.setFloat("Coins", 1000);
  open();
  auto buy = [&](int i) -> rf::Button& {
    return component<rf::Button>((std::string("Canvas/") + kRows[i] + "/Comprar").c_str());
  };
  // With 1000 coins the $1000 row is enabled, so having exactly the price is enough. The last row
  // has no stored level and therefore costs $500.
  const bool before[] = {true, true, false, false, true};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(buy(i).interactable, before[i]) << kRows[i];
  EXPECT_EQ(buy(2).look(), rf::UiLook::Disabled);
  // A disabled button reports the click as not taken.
  EXPECT_FALSE(buy(3).click());

  shop->comprar(1);  // 500 left: only the $500 row can still be bought
  EXPECT_EQ(store.getFloat("Coins"), 500);
  // The first row is now at level 1 and costs 1000, so it is disabled along with the second, whose
  // own level did not change.
  const bool after[] = {false, false, false, false, true};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(buy(i).interactable, after[i]) << kRows[i];
}

// RESET asks; the answer yes wipes the purchases (the coins stay spent) and
// the shop shows what the store now holds.
TEST_F(ManipularLojaTest, ResetAsksAndThenShowsTheShopAfresh) {
  for (int i = 0; i < 5; ++i) store.setInt(kLevelKeys[i], 4);
  store.setFloat("Coins", 700);
  open();
  ASSERT_TRUE(shop->confirmarZerar);
  EXPECT_FALSE(shop->confirmarZerar->activeSelf());
  ASSERT_TRUE(component<rf::Button>("Canvas/Zerar").click());
  EXPECT_TRUE(shop->confirmarZerar->activeSelf());
  EXPECT_EQ(store.getInt("bulletNivel"), 4) << "nothing is wiped before the answer";
  ASSERT_TRUE(component<rf::Button>("Canvas/ConfirmarZerar/Nao").click());
  EXPECT_FALSE(shop->confirmarZerar->activeSelf());
  EXPECT_EQ(price(0), "MAX");

  // Asks directly, without the button, and brings the question up again after the "Nao" closed it.
  shop->PerguntarZerar();
  ASSERT_TRUE(component<rf::Button>("Canvas/ConfirmarZerar/Sim").click());
  EXPECT_FALSE(shop->confirmarZerar->activeSelf());
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(store.getInt(kLevelKeys[i]), 0);
    // Unlike atribuirZero() alone, which leaves the old display, the answer yes also refreshes the
    // rows. The 700 coins left cover each $500 price, so all the buttons are enabled again.
    EXPECT_EQ(price(i), "$500");
    EXPECT_EQ(bar(i), 0);
    EXPECT_TRUE(component<rf::Button>((std::string("Canvas/") + kRows[i] + "/Comprar").c_str()).interactable);
  }
  EXPECT_EQ(coins(), "X700");
}

TEST_F(ManipularLojaTest, ThePricesOfTheLevels) {
  // preco() takes the level owned and nivelValor() the level to be bought, so the same prices sit
  // one step apart: preco(0) and nivelValor(1) are both 500. Levels outside the range cost 0.
  const std::pair<int, int> byLevel[] = {{-1, 0}, {0, 500}, {1, 1000}, {2, 2000}, {3, 5000}, {4, 0}};
  for (auto [level, p] : byLevel) EXPECT_EQ(ManipularLoja::preco(level), p) << level;
  open();
  const std::pair<int, int> toBuy[] = {{0, 0}, {1, 500}, {2, 1000}, {3, 2000}, {4, 5000}, {5, 0}};
  for (auto [level, p] : toBuy) EXPECT_EQ(shop->nivelValor(level), p) << level;
  // An unknown key or level stores nothing.
  shop->atributosValor(5, "bulletNivel");
  shop->atributosValor(1, "forca");
  // An empty store also shows that neither opening the shop nor asking for prices writes anything.
  EXPECT_EQ(store.entries().size(), 0u);
}

TEST_F(ManipularLojaTest, PlayAsksTheLoaderForTheGameScene) {
  open();
  shop->PassarScene();
  // No frame is run after the request, so only what was handed to the loader is checked, not the
  // change of scene.
  SceneController& loader = component<SceneController>("SceneController");
  EXPECT_EQ(loader.targetSceneName, "Jogo");
  EXPECT_TRUE(loader.startLoading);
}

}  // namespace
