/*
 * Records a signed horizontal offset from the main camera once, then reapplies it before each
 * drawing.
 */
#include "bosses/SeguirCamera.h"

#include "platform/Describe.h"
#include "platform/Drawing.h"

RF_COMPONENT(SeguirCamera)

void SeguirCamera::describe(rf::TypeBuilder<SeguirCamera>&) {}

void SeguirCamera::onCreate() {
  if (rf::Camera* c = rf::Camera::main())
    distancia = transform().position().x - c->transform().position().x;
}

void SeguirCamera::onBeforeDraw() {
  rf::Camera* c = rf::Camera::main();
  if (!c) return;
  rf::Vec3 p = transform().position();
  // Created at x 12 with the camera at 5, the object keeps 7; a camera at 30 puts it at 37.
  p.x = c->transform().position().x + distancia;
  transform().setPosition(p);
}
