#pragma once
// Missil: the mover of every pooled missile and meteor. It flies level at
// speed × run::PlayerController::SpeedGlobal (speed is negative for a flight
// towards the runner).
//
// At creation (the first time a pooled copy is switched on) the body gets
// that velocity and calcSpeed remembers it. In every physics step, only when
// the body's horizontal velocity differs from calcSpeed (something pushed it),
// the velocity is set again from the running speed of that moment. A missile
// nothing disturbs therefore keeps the speed it was first given, across
// launches too (the body keeps its velocity while switched off).
//
// Against the ship (tag "Nave") it switches itself off and shows an
// explosion at the ship's position: a meteor ("Meteoro(Clone)") the first
// free meteor explosion, a missile ("Missil(Clone)") the first free
// explosion; another name, or no free explosion, shows none. The ship's
// damage is the ship's own business (it reads the tag "Missil"). Contacts
// with anything else change nothing here.

#include "platform/Body.h"
#include "platform/Component.h"
#include "platform/Ref.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class Missil : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<Missil>& d);

  float speed = 0;              // scene data: velocity as a multiple of the running speed
  rf::Ref<rf::Body> rgbMissil;  // own body, found at creation
  float calcSpeed = 0;          // horizontal velocity last set
  rf::Ref<rf::GameObject> ex;   // the explosion last taken from a pool

  void onCreate() override;
  void onPhysicsStep() override;
  void onContactEnter(rf::Collider& other) override;
};
