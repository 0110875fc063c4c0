/*
 * Drives a body along a zig-zag: a timed routine flips the vertical velocity, and the physics step
 * applies it.
 */
#include "enemies/Abelha.h"

#include "platform/Describe.h"

RF_COMPONENT(Abelha)

namespace {
constexpr float kLaterLeg = 0.5f;
}

void Abelha::describe(rf::TypeBuilder<Abelha>& d) {
  d.field("tempo", &Abelha::tempo);
  d.field("vec", &Abelha::vec);
}

void Abelha::onCreate() {
  rgb = getComponent<rf::Body>();
  startRoutine(trocar());
}

void Abelha::onPhysicsStep() {
  if (rf::Body* b = rgb.get()) b->setVelocity(vec);
}

rf::Routine Abelha::trocar() {
  co_await rf::waitSeconds(tempo);
  vec = {vec.x, -vec.y};
  co_await rf::waitSeconds(tempo);
  vec = {vec.x, -vec.y};
  // Changed only after both waits, since each reads tempo when it is reached; the two flips have
  // restored vec's sign by now.
  tempo = kLaterLeg;
  startRoutine(trocar());
}
