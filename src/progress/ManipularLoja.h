#pragma once
// ManipularLoja: the upgrade shop ("UpGrade"). Five attributes, each with an
// upgrade level 0..4 stored beside its value (normal shot, super shot, life
// per heart, runner's life, ship's life). The display shows each level as a
// bar (level × 0.0925, full at 0.37), the price of the next level ("$500",
// "$1000", "$2000", "$5000") or "MAX", and the coin total ("X1500").
// Everything is read from and written to the stored settings at once; the
// game scene reads the new values at the next run.
//
// Each attribute's BUY button (`botoes`, optional) is shown disabled, and
// cannot be pressed, while the coins do not reach its price or the attribute
// is at its last level; the shop refreshes them at opening and after every
// purchase and reset. RESET asks first: PerguntarZerar shows the question
// `confirmarZerar` (or hides it when shown), and Zerar wipes the purchases
// (atribuirZero) and shows the shop afresh.

#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Ui.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class ManipularLoja : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<ManipularLoja>& d);

  // ---- scene data ----
  std::vector<rf::Ref<rf::Bar>> barras;      // one per attribute, in attribute order
  std::vector<rf::Ref<rf::Text>> textValor;  // 0..4: price of the next level or "MAX"; 5: coin total
  std::vector<rf::Ref<rf::Button>> botoes;   // one BUY button per attribute, in attribute order
  rf::Ref<rf::GameObject> confirmarZerar;    // the reset question, inactive until asked

  // Buys one level of attribute valor - 1 (valor 1 to 5) if the coins reach its price.
  void comprar(int valor);
  // Stores the attribute value of level `nivel` (1 to 4) for the level key
  // `atributo`; any other level or key stores nothing.
  void atributosValor(int nivel, std::string atributo);
  // Every level and attribute value back to 0; the display is left as it is.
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
  // Level key and attribute key of attribute i (0 to 4).
  static std::string_view chaveNivel(int i);
  static std::string_view chaveAtributo(int i);

  void onCreate() override;

 private:
  void barra(size_t i, float escala);
  void rotulo(size_t i, const char* texto);
  void rotuloPreco(size_t i, int nivel);
  void rotuloMoedas();
  void botoesComprar();
};
