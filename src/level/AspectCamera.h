#pragma once
// AspectCamera: keeps the picture of the camera on its object at 16:9 on any
// screen. At creation the camera's viewport shrinks to the largest centred
// 16:9 rectangle of the screen; the rest of the screen stays black (bars
// above and below on narrower screens, left and right on wider ones).
//
// The desktop calls RescaleCamera again whenever the window's size changes,
// so a resize or fullscreen gets its bars at once.
// The bars need no painting of our own: every frame's painting starts by
// clearing the whole screen to black and fills only the viewport with the
// camera's clear colour (see platform/Drawing.h).

#include "platform/Component.h"
#include "platform/Math.h"

namespace rf {
template <class T>
class TypeBuilder;
class Camera;
}  // namespace rf

class AspectCamera : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<AspectCamera>& d);

  static constexpr float kAspect = 1.7777778f;  // 16 / 9

  int ScreenSizeX = 0;  // the screen size the viewport was last fitted to
  int ScreenSizeY = 0;

  // The viewport, in fractions of the screen, that shows 16:9 on a w × h screen.
  static rf::Rect fit(int w, int h);

  // Fits the camera's viewport to the current screen; does nothing when the
  // size is the one of the last fit.
  void RescaleCamera();

  void onCreate() override;

 private:
  rf::Camera* camera() const;
};
