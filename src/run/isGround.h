#pragma once
// isGround: the sensor under the runner's feet (a trigger area on a child of
// "Player"). While it touches a row (tag "chao", layer 9, 10, 11 or 14) and
// the runner's body does not move vertically, the runner stands on that row:
// PlayerController::isGround and ::layer are set. A spring (tag "Mola")
// touched while falling bounces the runner up: force 1000 for one physics
// step, 1200 after a fall faster than 17 units per second.

#include "platform/Body.h"
#include "platform/Component.h"
#include "platform/Ref.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class isGround : public rf::Component {
 public:
  // ---- scene data ----
  rf::Ref<rf::Body> RgbPlayer;  // the runner's body

  // ---- state ----
  bool super = false;  // a strong bounce is pending; false between contacts

  static void describe(rf::TypeBuilder<isGround>& d);

  void onContactEnter(rf::Collider& other) override;
  void onContactStay(rf::Collider& other) override;

 private:
  void tocar(rf::Collider& other);
};
