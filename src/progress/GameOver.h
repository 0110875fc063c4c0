#pragma once
// GameOver: the game-over screen of the game scene. The screen is switched
// on once the runner is dead for good; its creation settles the run:
//   - the record distance ("Recorde") is raised to this run's distance when
//     it is strictly greater, and both are shown as whole numbers;
//   - the run's coins go into the stored total ("Coins"): after one game
//     second the labels count them over, 5 a frame, for one more second;
//     then whatever is left is settled at once, so the total always ends at
//     exactly the target (stored total at game over + the run's coins).
// Leaving the screen (Scene, or the scene going away in any other way)
// stores the full target too.

#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/Ui.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class GameOver : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<GameOver>& d);

  // ---- scene data ----
  rf::Ref<rf::Text> CoinsAtuais;   // stored coin total, "X" and the value
  rf::Ref<rf::Text> CoinsPartida;  // coins of this run still to be counted
  rf::Ref<rf::Text> Recorde;       // record distance
  rf::Ref<rf::Text> Distance;      // this run's distance

  // ---- state ----
  float temp = 0;     // target of the transfer
  bool stop = false;  // the counting second runs

  // The transfer: a second's wait, a second of counting, then settled.
  rf::Routine MandarMoedas();
  // Stores the target and goes to `scene` through the "GuiController".
  void Scene(std::string scene);

  void onCreate() override;
  void onFrame() override;
  void onDestroy() override;

 private:
  void mostrarTotal(float total);
  void mostrarPartida(int moedas);
  bool acertado_ = false;  // the run was settled at creation: temp is the target
  bool pendente_ = false;  // the transfer has not stored the target for good yet
};
