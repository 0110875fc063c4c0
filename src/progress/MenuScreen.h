#pragma once
// MenuScreen: the first screen's labels and buttons.
//
// At creation (and every time the menu is switched on again) it shows the
// stored best distance "Recorde", truncated to a whole number, on `recorde`,
// and the stored coin total "Coins" as "X" and the total in the general form
// the game-over screen and the shop use (a fraction is shown, not cut), on
// `moedas`. Missing labels are skipped.
//
// Play starts a run through the scene loader (GuiController.GoToScene
// "Jogo"), with the fade and the loading screen of every other change.
// PerguntarSair shows the quit question `confirmarSair`, or hides it when it
// is shown (the Escape key's toggle); Sair ends the program after this frame
// (ProgramExit.h), progress being saved as at any end of a run.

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
  rf::Ref<rf::Text> recorde;              // the best distance
  rf::Ref<rf::Text> moedas;               // the coins owned
  rf::Ref<rf::GameObject> confirmarSair;  // the quit question, inactive until asked

  static void describe(rf::TypeBuilder<MenuScreen>& d);

  // Shows the stored values again (also after a purchase elsewhere).
  void Mostrar();
  // Starts a run: asks the loader for the scene "Jogo".
  void Play();
  // Shows the quit question, or hides it when shown.
  void PerguntarSair();
  // Ends the program after this frame.
  void Sair();

  void onActivate() override;
};
