/*
 * Drifts a planet along its local x at a pace tied to the running speed, and shifts it onward when
 * the runner or the ship touches it.
 */
#include "enemies/Planetas.h"

#include "game/RunValues.h"
#include "platform/Collider.h"
#include "platform/Describe.h"
#include "platform/World.h"

RF_COMPONENT(Planetas)

namespace {
constexpr float kStepFactor = 0.01f;
constexpr float kJumpAhead = 100;
}  // namespace

void Planetas::describe(rf::TypeBuilder<Planetas>& d) { d.field("velocity", &Planetas::velocity); }

void Planetas::onFrame() {
  // The step uses no frame time, so without this return the planet would drift on while time
  // stands still.
  if (rf::timeScale() == 0) return;
  rf::Vec3 p = transform().localPosition();
  p.x = p.x + velocity * kStepFactor * run::PlayerController::SpeedGlobal;
  transform().setLocalPosition(p);
}

void Planetas::onContactEnter(rf::Collider& other) {
  const std::string& tag = other.gameObject().tag();
  if (tag != "Player" && tag != "Nave") return;
  rf::Vec3 p = transform().localPosition();
  p.x = p.x + kJumpAhead;
  transform().setLocalPosition(p);
}
