/*
 * Passes the negated running speed to a blade's animator each frame, when one is set.
 */
#include "enemies/Saw.h"

#include "game/RunValues.h"
#include "platform/Animator.h"
#include "platform/Describe.h"

RF_COMPONENT(Saw)

void Saw::describe(rf::TypeBuilder<Saw>& d) { d.field("anim", &Saw::anim); }

void Saw::onFrame() {
  if (anim) anim->setFloat("Speed", -run::PlayerController::SpeedGlobal);
}
