/*
 * Sells upgrades for five attributes, with levels, values and coins held in the settings store and
 * read afresh for each operation. The table kAtributo ties a row to its level key, its value key
 * and its value at each level, and the same row number picks the bar, label and button. comprar
 * changes one row and redraws it, while Mostrar redraws the whole screen; both finish with the
 * coin label and the buttons, since any purchase can make other rows too dear.
 */
#include "progress/ManipularLoja.h"

#include <array>
#include <cstdio>

#include "game/StoredKeys.h"
#include "game/TextoNumero.h"
#include "platform/Describe.h"
#include "platform/Log.h"
#include "progress/GuiController.h"

RF_COMPONENT(ManipularLoja)

namespace {

// Also the index of the coin label in textValor, which follows the five price labels.
constexpr int kAtributos = 5;
constexpr int kNivelMax = 4;
constexpr float kBarraPorNivel = 0.0925f;
// Equals four level steps: 4 × 0.0925 = 0.37.
constexpr float kBarraCheia = 0.37f;

struct Atributo {
  std::string_view nivel;
  std::string_view valor;
  std::array<float, kNivelMax> porNivel;  // value at levels 1 to 4
};

// The order matters: row i belongs to barras[i], textValor[i] and botoes[i], and is bought with
// comprar(i + 1).
constexpr std::array<Atributo, kAtributos> kAtributo = {{
    {StoredKeys::bulletNivel, StoredKeys::forca, {500, 800, 900, 1000}},
    {StoredKeys::superBulletNivel, StoredKeys::forcaSuper, {1000, 1200, 1400, 1600}},
    {StoredKeys::vidaNivel, StoredKeys::ganhoVida, {400, 600, 800, 1000}},
    {StoredKeys::playerNivel, StoredKeys::vidaPlayer, {1500, 2000, 2500, 3000}},
    {StoredKeys::naveNivel, StoredKeys::vidaNave, {1500, 2000, 2500, 3000}},
}};

}  // namespace

void ManipularLoja::describe(rf::TypeBuilder<ManipularLoja>& d) {
  d.field("barras", &ManipularLoja::barras);
  d.field("textValor", &ManipularLoja::textValor);
  d.op("comprar", &ManipularLoja::comprar);
  d.op("atribuirZero", &ManipularLoja::atribuirZero);
  d.field("botoes", &ManipularLoja::botoes);
  d.field("confirmarZerar", &ManipularLoja::confirmarZerar);
  d.op("PassarScene", &ManipularLoja::PassarScene);
  d.op("PerguntarZerar", &ManipularLoja::PerguntarZerar);
  d.op("Zerar", &ManipularLoja::Zerar);
}

// The price of going from nivel to the next level: 500 at level 0, 5000 at level 3. Level 4 has no
// next level and gives 0, so callers must check the maximum themselves.
int ManipularLoja::preco(int nivel) {
  switch (nivel) {
    case 0:
      return 500;
    case 1:
      return 1000;
    case 2:
      return 2000;
    case 3:
      return 5000;
    default:
      return 0;
  }
}

// The price of reaching nivel from the one below: level 1 gives 500, level 0 gives 0.
int ManipularLoja::nivelValor(int nivel) { return preco(nivel - 1); }

std::string_view ManipularLoja::chaveNivel(int i) {
  return i >= 0 && i < kAtributos ? kAtributo[i].nivel : "";
}
std::string_view ManipularLoja::chaveAtributo(int i) {
  return i >= 0 && i < kAtributos ? kAtributo[i].valor : "";
}

// ---------------------------------------------------------------- display

// Missing bars and labels are skipped; the stored values never depend on them.
void ManipularLoja::barra(size_t i, float escala) {
  if (i >= barras.size() || !barras[i]) return;
  rf::Transform& t = barras[i]->transform();
  t.setLocalScale({escala, t.localScale().y, 0});
}

void ManipularLoja::rotulo(size_t i, const char* texto) {
  if (i < textValor.size() && textValor[i]) textValor[i]->setText(texto);
}

void ManipularLoja::rotuloPreco(size_t i, int nivel) {
  char buf[24];
  rotulo(i, TextoNumero::numero(buf, sizeof buf, "$", preco(nivel)));
}

void ManipularLoja::rotuloMoedas() {
  char buf[48];
  rotulo(kAtributos, TextoNumero::geral(buf, sizeof buf, "X", rf::settings().getFloat(StoredKeys::Coins)));
}

void ManipularLoja::botoesComprar() {
  const float moedas = rf::settings().getFloat(StoredKeys::Coins);
  for (size_t i = 0; i < botoes.size() && i < kAtributos; ++i) {
    if (!botoes[i]) continue;
    const int nivel = rf::settings().getInt(kAtributo[i].nivel);
    // The level check is needed because the price at the maximum is 0, which any balance from 0 up
    // would cover. Having exactly the price is enough to buy.
    botoes[i]->interactable = nivel < kNivelMax && !(moedas < static_cast<float>(preco(nivel)));
  }
}

void ManipularLoja::onCreate() { Mostrar(); }

void ManipularLoja::Mostrar() {
  for (size_t i = 0; i < barras.size(); ++i) {
    const int nivel = i < kAtributos ? rf::settings().getInt(kAtributo[i].nivel) : 0;
    barra(i, nivel * kBarraPorNivel);
    rotuloPreco(i, nivel);
    // Comes after rotuloPreco to replace the "$0" it writes at the maximum level.
    if (nivel >= kNivelMax) rotulo(i, "MAX");
  }
  rotuloMoedas();
  botoesComprar();
}

// ---------------------------------------------------------------- buying

void ManipularLoja::comprar(int valor) {
  rf::SettingsStore& s = rf::settings();
  // Buttons count from 1. A number outside 1 to 5 buys nothing and only refreshes the coins and
  // buttons below.
  if (valor >= 1 && valor <= kAtributos) {
    const size_t i = static_cast<size_t>(valor - 1);
    const Atributo& a = kAtributo[i];
    const int nivel = s.getInt(a.nivel);
    const int p = preco(nivel);
    if (!(s.getFloat(StoredKeys::Coins) < static_cast<float>(p))) {
      if (s.getInt(a.nivel) <= 3) {
        // Stores the value of the level being bought. With 1200 coins and bulletNivel at 1, forca
        // becomes 800, 1000 coins are taken, the level becomes 2, the bar 0.185 and the label
        // "$2000".
        atributosValor(nivel + 1, std::string(a.nivel));
        char buf[32];
        rf::debugLog(TextoNumero::geral(buf, sizeof buf, "", s.getFloat(a.valor)));
        // Must run before the level is raised, because the price is looked up again from the
        // stored level; afterwards, the example would be charged 2000.
        s.setFloat(StoredKeys::Coins,
                   s.getFloat(StoredKeys::Coins) - static_cast<float>(preco(s.getInt(a.nivel))));
        s.setInt(a.nivel, s.getInt(a.nivel) + 1);
        barra(i, s.getInt(a.nivel) * kBarraPorNivel);
      }
      // Reads the level after the purchase, so the one that reaches 4 shows "MAX" at once. A row
      // already at 4 also gets here, as its price is 0, and is only redrawn.
      if (s.getInt(a.nivel) > 3) {
        barra(i, kBarraCheia);
        rotulo(i, "MAX");
      } else {
        rotuloPreco(i, s.getInt(a.nivel));
      }
    }
  }
  rotuloMoedas();
  botoesComprar();
}

void ManipularLoja::atributosValor(int nivel, std::string atributo) {
  // Guards the index below: levels run from 1 to 4, the array from 0 to 3. An unknown attribute
  // name writes nothing.
  if (nivel < 1 || nivel > kNivelMax) return;
  for (const Atributo& a : kAtributo)
    if (a.nivel == atributo) {
      rf::settings().setFloat(a.valor, a.porNivel[nivel - 1]);
      return;
    }
}

// Clears levels and values together so that they stay in step. Coins are neither refunded nor
// changed, and the screen is not redrawn here.
void ManipularLoja::atribuirZero() {
  rf::SettingsStore& s = rf::settings();
  s.setInt(StoredKeys::naveNivel, 0);
  s.setInt(StoredKeys::playerNivel, 0);
  s.setInt(StoredKeys::vidaNivel, 0);
  s.setInt(StoredKeys::superBulletNivel, 0);
  s.setInt(StoredKeys::bulletNivel, 0);
  s.setFloat(StoredKeys::forca, 0);
  s.setFloat(StoredKeys::forcaSuper, 0);
  s.setFloat(StoredKeys::ganhoVida, 0);
  s.setFloat(StoredKeys::vidaNave, 0);
  s.setFloat(StoredKeys::vidaPlayer, 0);
}

void ManipularLoja::PerguntarZerar() {
  // A toggle, so asking again while the question is shown hides it.
  if (confirmarZerar) confirmarZerar->setActive(!confirmarZerar->activeSelf());
}

void ManipularLoja::Zerar() {
  atribuirZero();
  if (confirmarZerar) confirmarZerar->setActive(false);
  // Redraws after the reset, so the bars are empty and the five prices are back at "$500".
  Mostrar();
}

void ManipularLoja::PassarScene() {
  if (GuiController* gui = GuiController::naCena()) gui->GoToScene("Jogo");
}
