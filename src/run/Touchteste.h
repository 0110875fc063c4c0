#pragma once
// Touchteste: vertical swipes on the left half of a touch screen. The sign of
// a touch's last vertical movement decides: down drops (Slide), up jumps.
// One action per touch: the first move uses the swipe up (a move without
// vertical movement too), and lifting the finger makes the next touch ready.
// A touch lifted before it was used acts on its last movement. Touches on the
// right half are left to the other controls.

#include "platform/Animator.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "run/PlayerController.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class Touchteste : public rf::Component {
 public:
  // ---- scene data ----
  rf::Ref<PlayerController> player;
  rf::Ref<rf::Animator> anim;  // the character's controller

  // ---- state ----
  int nbTouches = 0;  // touches of this frame
  bool chave = true;  // the current touch may still act

  static void describe(rf::TypeBuilder<Touchteste>& d);
  void onFrame() override;
};
