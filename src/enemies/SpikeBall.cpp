/*
 * Gives a ball its rolling velocity once per switch-on.
 */
#include "enemies/SpikeBall.h"

#include "game/RunValues.h"
#include "platform/Body.h"
#include "platform/Describe.h"

RF_COMPONENT(SpikeBall)

void SpikeBall::describe(rf::TypeBuilder<SpikeBall>& d) {
  d.field("speed", &SpikeBall::speed);
  d.field("rgb", &SpikeBall::rgb);
}

void SpikeBall::onActivate() {
  // A speed of -0.5 at running speed 10 gives -5.
  speedFim = speed * run::PlayerController::SpeedGlobal;
  if (rgb) rgb->setVelocity({speedFim, 0});
}
