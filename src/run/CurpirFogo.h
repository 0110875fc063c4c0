#pragma once
// CurpirFogo: a fire area. Every physics step a collider stays in it, it
// hurts the runner by 500 (tag "Player") or the ship by 500 (tag "Nave"),
// whichever mode the character was in when the area was created or last
// switched on; the other one passes unhurt until the area is switched on
// again. The runner's blink spaces the hits about 0.7 seconds apart.

#include "platform/Component.h"
#include "platform/Ref.h"
#include "run/PlayerController.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class CurpirFogo : public rf::Component {
 public:
  // ---- state ----
  rf::Ref<PlayerController> player;  // the PlayerController of "Player", found at creation
  bool nave = false;                 // the character was flying at the last switch-on

  static void describe(rf::TypeBuilder<CurpirFogo>& d);

  void onCreate() override;
  void onActivate() override;
  void onContactStay(rf::Collider& other) override;
};
