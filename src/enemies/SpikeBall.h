#pragma once
// SpikeBall: a spiked ball rolling along its row. Each time it is switched on
// its body gets the horizontal velocity speed × the running speed of that
// moment (speedFim, units per second; negative rolls towards the runner) and
// a vertical velocity of 0; the speed stays fixed until the next switch-on.
// The harm to the runner comes from the ball's tag ("Dead").

#include "platform/Component.h"
#include "platform/Ref.h"

namespace rf {
template <class T>
class TypeBuilder;
class Body;
}  // namespace rf

class SpikeBall : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<SpikeBall>& d);

  float speed = 0;        // scene data: multiple of the running speed
  rf::Ref<rf::Body> rgb;  // scene data: the ball's body
  float speedFim = 0;     // the velocity given at the last switch-on

  void onActivate() override;
};
