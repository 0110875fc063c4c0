/*
 * Turns the screen's size in pixels into a viewport in fractions of it and hands that to the
 * camera, remembering the size so that a repeated call costs only a comparison.
 */
#include "level/AspectCamera.h"

#include "platform/Describe.h"
#include "platform/Drawing.h"

RF_COMPONENT(AspectCamera)

void AspectCamera::describe(rf::TypeBuilder<AspectCamera>& d) {
  d.field("ScreenSizeX", &AspectCamera::ScreenSizeX);
  d.field("ScreenSizeY", &AspectCamera::ScreenSizeY);
  d.op("RescaleCamera", &AspectCamera::RescaleCamera);
}

rf::Rect AspectCamera::fit(int w, int h) {
  // A zero height would divide by zero and a zero width would give a viewport of no height, so an
  // empty size gets the full viewport.
  if (w <= 0 || h <= 0) return {0, 0, 1, 1};
  const float a = (static_cast<float>(w) / static_cast<float>(h)) / kAspect;
  // 1024 x 768 gives a = 0.75, so the viewport is {0, 0.125, 1, 0.75}.
  if (a < 1) return {0, (1 - a) * 0.5f, 1, a};  // narrower: bars above and below
  return {(1 - 1 / a) * 0.5f, 0, 1 / a, 1};     // wider (or exactly 16:9)
}

rf::Camera* AspectCamera::camera() const {
  if (auto* c = getComponent<rf::Camera>()) return c;
  return rf::Camera::main();
}

void AspectCamera::RescaleCamera() {
  const rf::ScreenSize s = rf::ScreenSize::current();
  if (s.width == ScreenSizeX && s.height == ScreenSizeY) return;
  rf::Camera* cam = camera();
  if (!cam) return;
  cam->viewport = fit(s.width, s.height);
  // Recorded only after a fit, so a call that found no camera is tried again at the same size.
  ScreenSizeX = s.width;
  ScreenSizeY = s.height;
}

void AspectCamera::onCreate() { RescaleCamera(); }
