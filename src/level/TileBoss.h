#pragma once
// TileBoss: the leapfrogging floor of the boss arena. Works as TileGround,
// with a fixed distance of 20.787 and with `tile` switched off before the
// move and on after it, so that the moved tile's deactivation and activation
// handlers run (a CorreçãoTileBoss on it puts its parts back).

#include "platform/Component.h"
#include "platform/Ref.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class TileBoss : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<TileBoss>& d);

  rf::Ref<rf::GameObject> tile;  // scene data: the tile that is moved ahead
  float Dist = 0;                // set at creation: 20.787

  void onCreate() override;
  void onContactEnter(rf::Collider& other) override;
};
