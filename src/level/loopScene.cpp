/*
 * Each frame adds frame time times the running speed to both layers' distances, multiplies each by
 * its layer's rate and hands the result to the picture as a horizontal offset.
 */
#include "level/loopScene.h"

#include "game/RunValues.h"
#include "platform/Describe.h"
#include "platform/World.h"

RF_COMPONENT(loopScene)

void loopScene::describe(rf::TypeBuilder<loopScene>& d) {
  d.field("currentMaterial", &loopScene::currentMaterial);
  d.field("speed", &loopScene::speed);
}

void loopScene::onCreate() {
  rendereOffset = {0, 0};
  for (size_t i = 0; i < 2 && i < currentMaterial.size(); ++i)
    if (currentMaterial[i]) currentMaterial[i]->setOffset({0, 0});
}

void loopScene::onFrame() {
  if (run::PlayerController::SpeedGlobal == 0 || rf::timeScale() == 0) return;
  for (size_t i = 0; i < 2; ++i) {
    if (i >= currentMaterial.size() || i >= speed.size() || !currentMaterial[i]) continue;
    rendereOffset[i] += rf::deltaTime() * run::PlayerController::SpeedGlobal;
    temp = speed[i] * rendereOffset[i];
    if (temp > kWrap) {
      temp -= kWrap;
      // Divides back so that distance and offset agree: speed 0.5 and distance 40.2 give 20.1,
      // wrapped to 0.1, distance 0.2.
      rendereOffset[i] = temp / speed[i];
    }
    vec = {temp, 0};
    currentMaterial[i]->setOffset(vec);
  }
}
