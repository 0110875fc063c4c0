#pragma once
// LifeBar: a life shown on a UI bar, for the runner, the ship and every
// enemy that has a bar. Its owner reads the bar's horizontal scale once, at
// its creation, as the full scale; from then on the horizontal scale shows
// current ÷ maximum of that full scale, computed as current × full ÷ maximum
// and not clamped (a life below 0 shows a negative scale until its owner
// empties the bar). The vertical scale never changes. Every step does
// nothing without a bar.

#include "platform/Ui.h"

namespace LifeBar {

// The bar's horizontal scale now: the full scale when read at creation; 0
// without a bar.
inline float fullScale(const rf::Bar* bar) { return bar ? bar->transform().localScale().x : 0; }

// Horizontal scale ← x: 0 empties the bar, the full scale fills it.
inline void setScale(rf::Bar* bar, float x) {
  if (!bar) return;
  rf::Vec3 s = bar->transform().localScale();
  s.x = x;
  bar->transform().setLocalScale(s);
}

// Shows current of maximum: horizontal scale ← current × full ÷ maximum, or
// 0 while maximum is not above 0.
inline void show(rf::Bar* bar, float current, float maximum, float full) {
  setScale(bar, maximum > 0 ? current * full / maximum : 0);
}

}  // namespace LifeBar
