/*
 * Makes its object follow a dragged pointer with smoothing. onFrame sorts each frame into press,
 * release or idle, and only a press or a running drag reaches the move at the end.
 */
#include "ship/LaserController.h"

#include <algorithm>

#include "platform/Describe.h"
#include "platform/Drawing.h"
#include "platform/Input.h"
#include "platform/World.h"

RF_COMPONENT(LaserController)

void LaserController::describe(rf::TypeBuilder<LaserController>& d) {
  d.field("speed", &LaserController::speed);
}

void LaserController::onCreate() { player = &transform(); }

void LaserController::onFrame() {
  rf::Camera* cam = rf::Camera::main();
  if (!cam) return;
  const rf::Input& in = rf::input();
  const rf::Vec2 ponteiro = cam->screenToWorld(in.pointerPosition());
  const rf::Vec3 p = player->position();
  if (in.isPointerPressed()) {
    // With the object at x = 2 and the pointer at 5 the offset is 3, so the target is 2 and the
    // press causes no jump.
    offset = ponteiro - rf::Vec2{p.x, p.y};
    isDragging = true;
  } else if (in.isPointerReleased()) {
    offset = {0, 0};
    isDragging = false;
    return;
  } else if (!isDragging) {
    return;
  }
  const rf::Vec2 alvo = ponteiro - offset;
  // At speed 10 a frame of 0.02 s closes 0.2 of the gap; one of 0.2 s would give 2 and overshoot
  // without the limit.
  const float f = std::clamp(speed * rf::deltaTime(), 0.0f, 1.0f);
  player->setPosition({p.x + (alvo.x - p.x) * f, p.y + (alvo.y - p.y) * f, 0});
}
