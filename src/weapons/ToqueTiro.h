#pragma once
// ToqueTiro: the fire control of a touch screen. A touch that begins on the
// right half of the screen (right of the width halved in integer arithmetic;
// the left half is Touchteste's swipe area) presses it: SuperShoot on the
// gun; lifting that finger (or losing it) lets go: Shoot. So a tap fires and a
// touch held for 1.15 s fires a super bullet, as with the fire button.
// A touch that begins over a UI button is that button's alone (the on-screen
// fire button presses the gun itself; the pause button must not shoot), and
// one that begins while the game is paused (time scale 0) is the pause
// panel's.
// Each finger is followed by its id, so several fingers each press and let go
// once. Nothing here allocates.

#include <array>

#include "platform/Component.h"
#include "platform/Input.h"
#include "platform/Ref.h"
#include "weapons/SpawnBulletController.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class ToqueTiro : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<ToqueTiro>& d);

  rf::Ref<SpawnBulletController> arma;  // the runner's gun

  void onFrame() override;

 private:
  // Ids of the fingers that pressed the gun and have not let go yet.
  std::array<int, rf::Input::kMaxTouches> dedos_{};
  int contagem_ = 0;
};
