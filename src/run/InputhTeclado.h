#pragma once
// InputhTeclado: the keyboard buttons "Jump" and "Slide". Running, a press
// jumps (only when on the ground) or drops. Flying, they steer the ship: a
// press of "Jump" is up (2), of "Slide" down (1), and while both are up again
// the command is 0 (hold height) in every frame. Nothing happens while the
// time scale is 0.

#include "platform/Component.h"
#include "platform/Ref.h"
#include "run/NaveController.h"
#include "run/PlayerController.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class InputhTeclado : public rf::Component {
 public:
  // ---- scene data ----
  rf::Ref<PlayerController> player;
  rf::Ref<NaveController> nave;

  // ---- state ----
  bool upSlide = true;  // "Slide" is up
  bool upJump = true;   // "Jump" is up

  static void describe(rf::TypeBuilder<InputhTeclado>& d);
  void onFrame() override;
};
