#pragma once
// Mina: a mine for the ship. It explodes when the ship (tag "Nave") enters
// its area, at the ship's position, or on the second ship bullet
// ("BulletNave"), at that bullet's position. Every ship bullet is spent on
// it and shows the impact explosion, by the one hit rule (Hit); the
// runner's bullets pass it. Exploding shows the first free explosion
// of the shared pool (none when all are busy) and switches the mine off; a
// segment placed again brings a fresh mine with contador 0. The harm to the
// ship comes from the mine's tag ("DeadNave"), read by the ship itself.

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class Mina : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<Mina>& d);

  int contador = 0;            // ship bullets taken
  rf::Ref<rf::GameObject> ex;  // the explosion last taken from the pool

  void onContactEnter(rf::Collider& other) override;

 private:
  void explodir(rf::Vec3 onde);
};
