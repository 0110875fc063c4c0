#pragma once
// EnemyHealth: a self-contained health bar that drains at a damage rate.
//
// The bar is the object's first child, taken at creation; its horizontal
// scale is the health left, 1 being full. giveDamage(dmg) takes one frame's
// worth of a damage rate of dmg per second: the scale drops by deltaTime ×
// dmg ÷ Health, so a full bar lasts Health ÷ dmg game seconds. When it is
// empty the object switches itself off, a copy of explosionFabs is made at
// its position (unrotated, without a parent) and the bar is full again for
// the object's next use. Nothing in the game calls giveDamage; scene data and
// other components may.
//
// Health is scene data (50 by default); a Health that is not above 0 or not
// finite leaves the bar as it is. Without a child, or with no explosion
// template, the respective part is skipped.

#include "platform/Component.h"
#include "platform/Ref.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class EnemyHealth : public rf::Component {
 public:
  // ---- scene data ----
  float Health = 50;                      // damage that empties a full bar
  rf::Ref<rf::GameObject> explosionFabs;  // copied where the object dies
  // ---- state ----
  rf::Ref<rf::GameObject> healthBar;  // the first child, at creation

  static void describe(rf::TypeBuilder<EnemyHealth>& d);

  // Drains the bar by one frame of a damage rate of `dmg` per second.
  void giveDamage(float dmg);

  void onCreate() override;
};
