/*
 * Computes a camera's aspect ratio and maps screen pixels to world units, with fixed results for
 * empty viewports.
 */
#include "platform/CameraView.h"

namespace rf {

float CameraView::aspect() const {
  float h = viewport.h * static_cast<float>(screenH);
  return h > 0 ? viewport.w * static_cast<float>(screenW) / h : 0.0f;
}

Vec2 screenToWorld(Vec2 screen, const CameraView& cam) {
  float vx = cam.viewport.x * static_cast<float>(cam.screenW);
  float vy = cam.viewport.y * static_cast<float>(cam.screenH);
  float vw = cam.viewport.w * static_cast<float>(cam.screenW);
  float vh = cam.viewport.h * static_cast<float>(cam.screenH);
  if (vw <= 0 || vh <= 0) return cam.position;
  // -1..1 across the viewport.
  float u = (screen.x - vx) / vw * 2.0f - 1.0f;
  float v = (screen.y - vy) / vh * 2.0f - 1.0f;
  // On a full 1600 x 900 screen with size 5, pixel (1600, 450) gives u = 1, v = 0: about 8.89
  // units right of the centre.
  return {cam.position.x + u * cam.orthographicSize * (vw / vh), cam.position.y + v * cam.orthographicSize};
}

}  // namespace rf
