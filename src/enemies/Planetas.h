#pragma once
// Planetas: a planet drifting past with the run. Each frame while time runs
// (time scale above 0) its local x grows by velocity × 0.01 × the running
// speed: a step per frame, not per second. The runner ("Player") or the ship
// ("Nave") entering its area sends it 100 units further along x, out of the
// way. The harm comes from the planet's tag, read by the runner or the ship.

#include "platform/Component.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class Planetas : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<Planetas>& d);

  float velocity = 0;  // scene data: drift factor

  void onFrame() override;
  void onContactEnter(rf::Collider& other) override;
};
