#pragma once
// TileGround: one half of an endless floor of leapfrogging tiles.
//
// Its object holds a trigger area and hangs under a floor tile (its parent);
// `tile` is another floor tile. When the character ("Player") or the ship
// ("Nave") enters the area, `tile` is put Dist ahead of the parent, keeping
// its height and depth. Two tiles that name each other make an endless floor.

#include "platform/Component.h"
#include "platform/Ref.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class TileGround : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<TileGround>& d);

  rf::Ref<rf::GameObject> tile;  // scene data: the tile that is moved ahead
  float Dist = 0;                // measured at creation: |tile - parent| in 3D

  void onCreate() override;
  void onContactEnter(rf::Collider& other) override;
};
