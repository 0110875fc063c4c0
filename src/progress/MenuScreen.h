#pragma once
// MenuScreen: the first screen's labels and buttons.
//
// At creation (and every time the menu is switched on again) it shows the
// stored best distance "Recorde", truncated to a whole number, on `recorde`,
// and the stored coin total "Coins" as "X" and the count on `moedas`. Missing
// labels are skipped.
//
// Play asks for the game scene "Jogo"; the scene changes between frames.
// There is no Quit: the engine offers the logic no way to end the program,
// the window's close button does that.

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Ui.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class MenuScreen : public rf::Component {
 public:
  // ---- scene data ----
  rf::Ref<rf::Text> recorde;  // the best distance
  rf::Ref<rf::Text> moedas;   // the coins owned

  static void describe(rf::TypeBuilder<MenuScreen>& d);

  // Shows the stored values again (also after a purchase elsewhere).
  void Mostrar();
  // Starts a run: requests the scene "Jogo".
  void Play();

  void onActivate() override;
};
