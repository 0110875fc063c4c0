#pragma once
// A camera as screen-to-world conversions and the draw list see it: plain
// values, no component behind them.

#include "platform/Math.h"

namespace rf {

// What screenToWorld needs to know about a camera. The drawing model's camera
// fills one of these.
struct CameraView {
  Vec2 position;                 // world position of the centre of the view
  float orthographicSize = 5;    // half the view height in world units
  Rect viewport{0, 0, 1, 1};     // the part of the screen the camera draws into, in fractions of it
  int screenW = 0, screenH = 0;  // screen size in pixels
  // Width over height of the picture: viewport.w * screenW / (viewport.h * screenH).
  float aspect() const;
};

// Converts a point in screen pixels (y up) to world units through cam. The
// viewport's centre maps to cam.position, its top edge to position.y +
// orthographicSize, its right edge to position.x + orthographicSize * aspect.
// Points outside the viewport (on letterbox bars) extrapolate along the same
// mapping. An empty viewport or screen maps everything to cam.position.
Vec2 screenToWorld(Vec2 screen, const CameraView& cam);

}  // namespace rf
