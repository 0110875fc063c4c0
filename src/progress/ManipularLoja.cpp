/*
 * Sells upgrade levels against the stored coin total and draws what the store holds. onCreate
 * copies the row template for the table's entries and then draws them; a BUY button calls comprar
 * with its row's number, which writes the new value, the coins and the level in that order and
 * redraws. The position in kUpgrades is the shared index of the table, of rows_ and, plus one, of
 * the button numbers. The class keeps no copy of levels, values or coins, so a redraw reads them
 * again.
 */
#include "progress/ManipularLoja.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "game/StoredKeys.h"
#include "game/TextoNumero.h"
#include "platform/Describe.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "progress/GuiController.h"
#include "progress/LinhaLoja.h"

RF_COMPONENT(ManipularLoja)

namespace {

constexpr float kBarraPorNivel = 0.0925f;
constexpr float kBarraCheia = 0.37f;

// The price of the next level, by the current level 0 to 3.
constexpr std::array<int, ManipularLoja::kNivelMax> kPrecos = {500, 1000, 2000, 5000};

// One row per upgrade: the row's name and label, the level and value keys,
// the value stored at levels 1 to 4.
// clang-format off
constexpr ManipularLoja::Upgrade kUpgrades[] = {
    {"Tiro", "SHOT DAMAGE", StoredKeys::bulletNivel, StoredKeys::forca, {500, 800, 900, 1000}},
    {"SuperTiro", "SUPER SHOT DAMAGE", StoredKeys::superBulletNivel, StoredKeys::forcaSuper, {1000, 1200, 1400, 1600}},
    {"Coracao", "HEART HEALING", StoredKeys::vidaNivel, StoredKeys::ganhoVida, {400, 600, 800, 1000}},
    {"VidaCorredor", "RUNNER LIFE", StoredKeys::playerNivel, StoredKeys::vidaPlayer, {1500, 2000, 2500, 3000}},
    {"VidaNave", "SHIP LIFE", StoredKeys::naveNivel, StoredKeys::vidaNave, {1500, 2000, 2500, 3000}},
};
// clang-format on
constexpr size_t kUpgradeCount = std::size(kUpgrades);

// The reset zeroes the values in the byte order of their keys.
constexpr auto kValueKeyOrder = [] {
  // Sorted as indices at compile time, so the table can stay in row order while the reset follows
  // the keys.
  std::array<size_t, kUpgradeCount> order{};
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(),
            [](size_t a, size_t b) { return kUpgrades[a].valueKey < kUpgrades[b].valueKey; });
  return order;
}();

}  // namespace

std::span<const ManipularLoja::Upgrade> ManipularLoja::upgrades() { return kUpgrades; }

void ManipularLoja::describe(rf::TypeBuilder<ManipularLoja>& d) {
  d.field("linha", &ManipularLoja::linha);
  d.field("primeiraLinha", &ManipularLoja::primeiraLinha, -4000, 4000);
  d.field("entreLinhas", &ManipularLoja::entreLinhas, 1, 4000);
  d.field("ultimaLinha", &ManipularLoja::ultimaLinha, -1e4, 1e4);
  d.field("moedas", &ManipularLoja::moedas);
  d.field("confirmarZerar", &ManipularLoja::confirmarZerar);
  d.op("comprar", &ManipularLoja::comprar);
  d.op("atribuirZero", &ManipularLoja::atribuirZero);
  d.op("PassarScene", &ManipularLoja::PassarScene);
  d.op("PerguntarZerar", &ManipularLoja::PerguntarZerar);
  d.op("Zerar", &ManipularLoja::Zerar);
}

// The array holds four prices, so the range check also guards the index: level 3 costs 5000, while
// 4 and -1 give 0.
int ManipularLoja::preco(int nivel) { return nivel >= 0 && nivel < kNivelMax ? kPrecos[nivel] : 0; }

int ManipularLoja::nivelValor(int nivel) { return preco(nivel - 1); }

// ---------------------------------------------------------------- rows

void ManipularLoja::buildRows() {
  rows_.clear();
  if (!linha) return;
  float step = entreLinhas, scale = 1;
  const float room = primeiraLinha.y - ultimaLinha;
  // The gaps are one fewer than the rows. With five rows, a spacing of 100, a first y of 0 and an
  // ultimaLinha of -300, 400 exceeds the room of 300, so step becomes 75 and scale 0.75. The test
  // cannot hold for a spacing of zero or less, so the division below never meets zero.
  if (kUpgradeCount > 1 && room > 0 && static_cast<float>(kUpgradeCount - 1) * entreLinhas > room) {
    step = room / static_cast<float>(kUpgradeCount - 1);
    scale = step / entreLinhas;
  }
  for (size_t i = 0; i < kUpgradeCount; ++i) {
    const Upgrade& u = kUpgrades[i];
    rf::GameObject& copy = rf::instantiate(*linha, &gameObject());
    copy.setName(std::string(u.row));
    if (scale < 1) copy.transform().setLocalScale({scale, scale, 1});
    if (rf::UiRect* rect = copy.getComponent<rf::UiRect>())
      rect->position = {primeiraLinha.x, primeiraLinha.y - static_cast<float>(i) * step};
    // Added before the parts are looked up, so that a copy without LinhaLoja still takes its place
    // and rows_[i] goes on matching kUpgrades[i].
    Row& row = rows_.emplace_back();
    LinhaLoja* parts = copy.getComponent<LinhaLoja>();
    if (!parts) continue;
    if (parts->nome) parts->nome->setText(u.label);
    if (parts->comprar)
      parts->comprar->onRelease.set(gameObject(), "ManipularLoja.comprar", static_cast<int>(i + 1));
    row = {parts->barra, parts->preco, parts->comprar};
  }
}

// ---------------------------------------------------------------- display

// Missing parts are skipped; the stored values never depend on them.
void ManipularLoja::setBar(size_t i, float scale) {
  if (i >= rows_.size() || !rows_[i].bar) return;
  rf::Transform& t = rows_[i].bar->transform();
  t.setLocalScale({scale, t.localScale().y, 0});
}

void ManipularLoja::setPriceText(size_t i, const char* text) {
  if (i < rows_.size() && rows_[i].price) rows_[i].price->setText(text);
}

void ManipularLoja::showPrice(size_t i, int level) {
  char buf[24];
  setPriceText(i, TextoNumero::numero(buf, sizeof buf, "$", preco(level)));
}

void ManipularLoja::showCoins() {
  char buf[48];
  if (moedas)
    moedas->setText(TextoNumero::geral(buf, sizeof buf, "X", rf::settings().getFloat(StoredKeys::Coins)));
}

void ManipularLoja::refreshBuyButtons() {
  const float coins = rf::settings().getFloat(StoredKeys::Coins);
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (!rows_[i].buy) continue;
    const int level = rf::settings().getInt(kUpgrades[i].levelKey);
    // The same comparison as in comprar, so coins equal to the price are enough. At level 4 the
    // price is 0 and would pass, which is why the level is tested too.
    rows_[i].buy->interactable = level < kNivelMax && !(coins < static_cast<float>(preco(level)));
  }
}

void ManipularLoja::onCreate() {
  buildRows();
  Mostrar();
}

void ManipularLoja::Mostrar() {
  for (size_t i = 0; i < rows_.size(); ++i) {
    const int level = rf::settings().getInt(kUpgrades[i].levelKey);
    setBar(i, level * kBarraPorNivel);
    showPrice(i, level);
    // Has to follow showPrice, which has just written the price 0 for level 4.
    if (level >= kNivelMax) setPriceText(i, "MAX");
  }
  showCoins();
  refreshBuyButtons();
}

// ---------------------------------------------------------------- buying

void ManipularLoja::comprar(int valor) {
  rf::SettingsStore& s = rf::settings();
  if (valor >= 1 && valor <= static_cast<int>(kUpgradeCount)) {
    const size_t i = static_cast<size_t>(valor - 1);
    const Upgrade& u = kUpgrades[i];
    const int nivel = s.getInt(u.levelKey);
    const int p = preco(nivel);
    // At level 4 p is 0, so this passes even with no coins, and only the inner level test stops
    // the sale.
    if (!(s.getFloat(StoredKeys::Coins) < static_cast<float>(p))) {
      if (s.getInt(u.levelKey) <= 3) {
        // The stored level is still the old one here, and the price below is worked out from it;
        // raising the level first would charge for the next one. From level 1 with 1500 coins,
        // Tiro gets 800, the coins fall by 1000 to 500, and the level becomes 2 with a bar of
        // 0.185.
        atributosValor(nivel + 1, std::string(u.levelKey));
        char buf[32];
        rf::debugLog(TextoNumero::geral(buf, sizeof buf, "", s.getFloat(u.valueKey)));
        s.setFloat(StoredKeys::Coins,
                   s.getFloat(StoredKeys::Coins) - static_cast<float>(preco(s.getInt(u.levelKey))));
        s.setInt(u.levelKey, s.getInt(u.levelKey) + 1);
        setBar(i, s.getInt(u.levelKey) * kBarraPorNivel);
      }
      if (s.getInt(u.levelKey) > 3) {
        setBar(i, kBarraCheia);
        setPriceText(i, "MAX");
      } else {
        showPrice(i, s.getInt(u.levelKey));
      }
    }
  }
  showCoins();
  refreshBuyButtons();
}

void ManipularLoja::atributosValor(int nivel, std::string atributo) {
  // Keeps nivel - 1 within the four values: level 3 of Coracao stores 800.
  if (nivel < 1 || nivel > kNivelMax) return;
  for (const Upgrade& u : kUpgrades)
    if (u.levelKey == atributo) {
      rf::settings().setFloat(u.valueKey, u.values[nivel - 1]);
      return;
    }
}

// The order of the writes is the game's own: the levels from the last row
// up, then the values in the byte order of their keys.
void ManipularLoja::atribuirZero() {
  rf::SettingsStore& s = rf::settings();
  // The index is tested before it is lowered, so the unsigned count visits 4 down to 0. The coins
  // spent are not given back.
  for (size_t i = kUpgradeCount; i-- > 0;) s.setInt(kUpgrades[i].levelKey, 0);
  for (size_t i : kValueKeyOrder) s.setFloat(kUpgrades[i].valueKey, 0);
}

void ManipularLoja::PerguntarZerar() {
  if (confirmarZerar) confirmarZerar->setActive(!confirmarZerar->activeSelf());
}

void ManipularLoja::Zerar() {
  // Mostrar reads the store, so the zeros must be written before it.
  atribuirZero();
  if (confirmarZerar) confirmarZerar->setActive(false);
  Mostrar();
}

void ManipularLoja::PassarScene() {
  if (GuiController* gui = GuiController::naCena()) gui->GoToScene("Jogo");
}
