/*
 * Passes the negated running speed to anim each frame, if anim is set.
 */
#include "enemies/Saw.h"

#include "platform/Animator.h"
#include "platform/Describe.h"
#include "run/PlayerController.h"

RF_COMPONENT(Saw)

void Saw::describe(rf::TypeBuilder<Saw>& d) { d.field("anim", &Saw::anim); }

void Saw::onFrame() {
  if (anim) anim->setFloat("Speed", -PlayerController::SpeedGlobal);
}
