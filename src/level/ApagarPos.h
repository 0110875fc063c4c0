#pragma once
// ApagarPos: the clean-up area that travels behind the character.
//
// When a collider leaves the area through its left edge (it is behind the
// area; a leave on the right, seen when the ship's tilt swings the area, is
// not answered), three tests run one after the other on its object:
//   1. tag "Fim" (a segment root): the segment is destroyed with all it holds;
//   2. named "BolaFogo(Clone)", "Explosion(Clone)", "ExplosionMeteoro(Clone)"
//      or "BalasAlien(Clone)" (pooled copies): switched off, back to its pool;
//   3. tag "Missil": switched off 2 game seconds later by the routine
//      desativar, which belongs to this component (it ends, and the missile
//      is left alone, if this object is switched off or destroyed first).
//      A missile that was already switched off when its contact ended (back
//      in its pool) is not followed: it may be flying again 2 s later.
// Pooled objects are never destroyed here.

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Routine.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class ApagarPos : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<ApagarPos>& d);

  // Waits 2 game seconds, then switches objeto off (if it still exists).
  rf::Routine desativar(rf::Ref<rf::GameObject> objeto);

  void onContactLeave(rf::Collider& other) override;
};
