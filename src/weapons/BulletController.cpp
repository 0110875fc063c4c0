/*
 * Sets a resting bullet moving from the physics step, so the gun has to set only its position and
 * active flag.
 */
#include "weapons/BulletController.h"

#include "platform/Describe.h"

RF_COMPONENT(BulletController)

void BulletController::describe(rf::TypeBuilder<BulletController>& d) {
  d.field("speedBullet", &BulletController::speedBullet);
  d.field("Rgb", &BulletController::Rgb);
}

void BulletController::onPhysicsStep() {
  rf::Body* b = Rgb.get();
  if (b && b->velocity().x == 0) b->setVelocity({speedBullet, 0});
}
