/*
 * Checks the slant once at creation, then gives the body its velocity and rotation; nothing here
 * steers it afterwards.
 */
#include "enemies/BolaFogoInclinada.h"

#include <cmath>
#include <string>

#include "platform/Body.h"
#include "platform/Describe.h"
#include "platform/Log.h"

RF_COMPONENT(BolaFogoInclinada)

namespace {
constexpr float kDegToRad = 0.017453292f;
constexpr float kMaxAngle = 90;
}  // namespace

void BolaFogoInclinada::describe(rf::TypeBuilder<BolaFogoInclinada>& d) {
  d.field("rgb", &BolaFogoInclinada::rgb);
  d.field("angulo", &BolaFogoInclinada::angulo);
  d.field("velocity", &BolaFogoInclinada::velocity);
}

void BolaFogoInclinada::onCreate() {
  rf::Body* b = rgb.get();
  if (!b) return;
  // The horizontal part stays velocity whatever the angle, so steeper shots are faster overall: 45
  // degrees at velocity 4 gives about (4, 4).
  const float vy = std::tan(angulo * kDegToRad) * velocity;
  // Negating the comparison also catches an angle that is not a number, for which the plain test
  // is false.
  if (!(std::fabs(angulo) < kMaxAngle) || !std::isfinite(vy) || !std::isfinite(velocity)) {
    rf::debugLog(gameObject().path() + ": BolaFogoInclinada.angulo: " + std::to_string(angulo) +
                 " degrees has no finite slant (expected between -90 and 90); not launched");
    return;
  }
  b->setVelocity({velocity, vy});
  b->setRotation(angulo);
}
