#pragma once
// ManipularLoja: the upgrade shop ("UpGrade"). Each upgrade of the table
// (upgrades(): normal shot, super shot, life per heart, runner's life, ship's
// life) has an upgrade level 0..4 stored beside its value. The display shows
// each level as a bar (level × 0.0925, full at 0.37), the price of the next
// level ("$500", "$1000", "$2000", "$5000") or "MAX", and the coin total
// ("X1500"). Everything is read from and written to the stored settings at
// once; the game scene reads the new values at the next run.
//
// At creation the shop makes its rows: one copy of the row template `linha`
// (a LinhaLoja on its root) per upgrade, under the shop's own object, named
// after the upgrade ("Canvas/Tiro"), the first at `primeiraLinha` and each
// next one `entreLinhas` lower. When the last would sit below `ultimaLinha`
// the rows come closer, and are drawn as much smaller, so that it sits there.
// A row shows its upgrade's name, and its BUY button calls comprar with the
// upgrade's number (index + 1). So a new upgrade is one row of the table; the
// scene does not change.
//
// Each BUY button is shown disabled, and cannot be pressed, while the coins do
// not reach its price or the upgrade is at its last level; the shop refreshes
// them at opening and after every purchase and reset. RESET asks first:
// PerguntarZerar shows the question `confirmarZerar` (or hides it when
// shown), and Zerar wipes the purchases (atribuirZero) and shows the shop
// afresh.

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/Ui.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class ManipularLoja : public rf::Component {
 public:
  static constexpr int kNivelMax = 4;  // the last level; levels 1 to 4 are bought

  // One upgrade of the shop: its row and the stored pair it raises.
  struct Upgrade {
    std::string_view row;                 // the row object's name under the shop
    std::string_view label;               // the name the row shows
    std::string_view levelKey;            // stored int: the level, 0 to kNivelMax
    std::string_view valueKey;            // stored float: the value the level gives
    std::array<float, kNivelMax> values;  // stored in valueKey at levels 1 to 4
  };
  // Every upgrade, in row order (index + 1 is the `valor` of comprar).
  static std::span<const Upgrade> upgrades();

  static void describe(rf::TypeBuilder<ManipularLoja>& d);

  // ---- scene data ----
  rf::Ref<rf::GameObject> linha;           // the row template, copied once per upgrade
  rf::Vec2 primeiraLinha;                  // the first row's UiRect position
  float entreLinhas = 100;                 // how much lower each next row sits, in reference pixels
  float ultimaLinha = -1e4f;               // the lowest position y the last row may have
  rf::Ref<rf::Text> moedas;                // the coin total
  rf::Ref<rf::GameObject> confirmarZerar;  // the reset question, inactive until asked

  // Buys one level of upgrade valor - 1 (valor 1 to the number of upgrades)
  // if the coins reach its price.
  void comprar(int valor);
  // Stores the value of level `nivel` (1 to 4) for the level key `atributo`;
  // any other level or key stores nothing.
  void atributosValor(int nivel, std::string atributo);
  // Every level and value back to 0; the display is left as it is.
  void atribuirZero();
  // The price of buying level `nivel` (1 to 4), else 0.
  int nivelValor(int nivel);
  // Starts a run: "Jogo" through the "GuiController".
  void PassarScene();
  // Shows the reset question, or hides it when shown.
  void PerguntarZerar();
  // The answer yes: atribuirZero, the question hidden, the display shown afresh.
  void Zerar();
  // Bars, prices, BUY buttons and the coin total from the stored values.
  void Mostrar();

  // The price of the next level when the current one is `nivel` (0 to 3), else 0.
  static int preco(int nivel);

  void onCreate() override;

 private:
  // The parts of the row of each upgrade, in table order; a part the row
  // template lacks is skipped.
  struct Row {
    rf::Ref<rf::Bar> bar;
    rf::Ref<rf::Text> price;
    rf::Ref<rf::Button> buy;
  };
  void buildRows();
  void setBar(size_t i, float scale);
  void setPriceText(size_t i, const char* text);
  void showPrice(size_t i, int level);
  void showCoins();
  void refreshBuyButtons();

  std::vector<Row> rows_;
};
