/*
 * Polls the touches every frame and turns vertical swipes into the runner's Slide and Jump, with
 * one flag, chave, shared by all touches on the left half.
 */
#include "run/Touchteste.h"

#include "platform/Describe.h"
#include "platform/Input.h"
#include "platform/World.h"

RF_COMPONENT(Touchteste)

void Touchteste::describe(rf::TypeBuilder<Touchteste>& d) {
  d.field("player", &Touchteste::player);
  d.field("anim", &Touchteste::anim);
}

void Touchteste::onFrame() {
  if (!anim || !player) return;
  if (anim->getBool("Dead") || rf::timeScale() != 1) return;
  const rf::Input& in = rf::input();
  nbTouches = in.touchCount();
  if (nbTouches < 1) return;
  const int metade = in.screenWidth() / 2;
  for (int i = 0; i < nbTouches; ++i) {
    const rf::Touch& t = in.touch(i);
    // The middle column counts as left: a width of 1080 gives 540, and x = 540 is accepted.
    if (!(t.position.x <= metade)) continue;
    const float dy = t.deltaPosition.y;
    if (t.phase == rf::TouchPhase::Moved && chave) {
      if (dy < 0) {
        player->Slide();
        chave = false;
      }
      if (dy > 0) player->Jump();
      chave = false;
    } else if (t.phase == rf::TouchPhase::Ended) {
      // Still true here means no move has used the swipe yet.
      if (chave) {
        if (dy < 0) player->Slide();
        if (dy > 0) player->Jump();
      }
      chave = true;
    }
  }
}
