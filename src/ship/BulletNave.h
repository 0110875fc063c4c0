#pragma once
// BulletNave: the ship's gun, on the muzzle object under the ship.
//
// At creation it makes ten switched-off copies of `Bullet` (at the
// template's own place) and keeps them in creation order; the copies are
// expected to carry the tag "BulletNave" and their own mover. Shoot() takes
// them round robin, whether or not the one taken is still flying: the first
// shot of a run uses entry 1, the eleventh entry 1 again.
//
// Shoot() does nothing at all while the laser beam is on (run::LaserBeam::laserOn)
// or the guns are locked (run::SpawnBulletController::travar). During the ship's
// climb (run::NaveController::desButon clear) it only restarts the muzzle flash;
// after it, it also plays `balas` on the shared sound source and sends the
// next bullet from the muzzle. The pool lives as long as the gun; nothing is
// created while firing.

#include <vector>

#include "platform/Component.h"
#include "platform/Names.h"
#include "platform/Ref.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class BulletNave : public rf::Component {
 public:
  static constexpr int kBullets = 10;

  // ---- scene data ----
  rf::ClipName balas;                // shot sound
  rf::Ref<rf::GameObject> Bullet;    // bullet template
  rf::Ref<rf::GameObject> raioBala;  // muzzle flash, switched off and on at each shot request

  // ---- state ----
  std::vector<rf::Ref<rf::GameObject>> bulletList;  // the pool, made at creation
  int conteBullet = 0;                              // entry used last

  static void describe(rf::TypeBuilder<BulletNave>& d);

  // Fires one bullet (see above); bound to the fire control in flight.
  void Shoot();
  // The next entry, round robin from entry 1. Null without a pool.
  rf::GameObject* GetBullet();

  void onCreate() override;
};
