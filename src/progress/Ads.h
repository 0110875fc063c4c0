#pragma once
// Ads: the end-of-run panel's offer of a rewarded video, once per run.
//
// ShoAds (the panel's video button), while the runner is dead and the offer
// stands, freezes the game (time scale 0) and asks the rewarded-video
// service for a video; the answer comes later, on the frame loop, to
// HandleShowResult, which lets time run again:
//   - Finished revives the runner where it is: full life ("vidaPlayer", or
//     1000), a full life bar, "Dead" cleared and "Renascer" fired, a blinking
//     invulnerability, every placed segment (tag "Fim") gone and one new one
//     placed ahead at the running speed of the level (LevelRules::reviveSpeed);
//   - Failed or Skipped open the game-over screen.
// Either way "Fim" is cleared on the nearest controller at or above this
// object: put Ads on the display's own object ("Canvas"), whose controller
// holds "Fim", so that a later death goes straight to the game-over screen.
// The countdown calls Tempo with each number, and PassarFase,
// TestePlataforma or Des when it runs out or is declined.

#include <string>

#include "platform/Animator.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/RewardedVideo.h"
#include "platform/Routine.h"
#include "platform/Ui.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class Ads : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<Ads>& d);

  // ---- scene data ----
  rf::Ref<rf::Text> txt;              // countdown number
  rf::Ref<rf::GameObject> trans;      // transition overlay shown by Des
  rf::Ref<rf::Bar> barra;             // the runner's life bar
  rf::Ref<rf::GameObject> gameOver;   // the game-over screen
  rf::Ref<rf::GameObject> fimDeJogo;  // the end-of-run panel
  rf::Ref<rf::Animator> animPlayer;   // the runner's controller, flag "Dead"

  // ---- state ----
  std::string video = "reawardedVideo";  // placement used when none is given
  bool chave = true;                     // the offer still stands

  // Asks for a video for zonaId (empty: `video`); only while the runner is
  // dead and the offer stands, which it then no longer does.
  void ShoAds(std::string zonaId);
  // The service's answer.
  void HandleShowResult(rf::VideoResult result);
  // The same in the service's numbering: 0 Failed, 1 Skipped, 2 Finished.
  void HandleShowResult(int result);
  void Tempo(int valor);   // the countdown's number
  void PassarFase();       // time runs, "Fim" cleared, game-over screen if dead
  void TestePlataforma();  // the same, with a debug line
  rf::Routine Des();       // overlay shown, "Fim" cleared, a second's wait

 private:
  rf::Animator* controladorAcima() const;
  static rf::Animator* controladorDe(const char* objeto);
  static bool jogadorMorto();
  void reviver();
};
