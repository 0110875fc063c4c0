#pragma once
// BulletController: moves one of the runner's bullets.
//
// Every physics step, a body whose horizontal velocity is exactly 0 (a
// bullet just switched on, never fired) is given (speedBullet, 0); any other
// velocity is left to the physics. A bullet taken back to the muzzle while
// flying keeps the velocity it had. The bullet's body is expected to feel no
// gravity (gravity scale 0, or kinematic) and its collider to be a trigger
// area, so that what it hits recognises it by its tag ("Bullet",
// "SuperBullet") and switches it off.

#include "platform/Body.h"
#include "platform/Component.h"
#include "platform/Ref.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class BulletController : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<BulletController>& d);

  float speedBullet = 0;  // world units per second, to the right
  rf::Ref<rf::Body> Rgb;  // the bullet's body; without it nothing moves

  void onPhysicsStep() override;
};
