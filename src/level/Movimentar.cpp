/*
 * Measures a horizontal gap once and rebuilds the position from it each frame, so no error adds up
 * over time.
 */
#include "level/Movimentar.h"

#include "level/AspectCamera.h"
#include "platform/Describe.h"
#include "platform/Drawing.h"
#include "platform/World.h"

RF_COMPONENT(Movimentar)

void Movimentar::describe(rf::TypeBuilder<Movimentar>&) {}

void Movimentar::onCreate() {
  player = rf::findObject("Player");
  objetoAtual = &gameObject();
  vet = {0, 0, 0};
  if (rf::Camera* cam = rf::Camera::main()) cam->setAspect(AspectCamera::kAspect);
  if (player) diferenca = transform().position().x - player->transform().position().x;
}

void Movimentar::onFrame() {
  if (!player || !objetoAtual) return;
  // Height and depth are read back from the object itself, so a change made to them elsewhere
  // survives.
  const rf::Vec3 own = objetoAtual->transform().position();
  vet = {player->transform().position().x + diferenca, own.y, own.z};
  objetoAtual->transform().setPosition(vet);
}
