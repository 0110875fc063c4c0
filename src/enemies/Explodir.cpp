/*
 * Kills the character on contact by setting the animator flag and then driving the runner's own
 * damage call with life already at 0.
 */
#include "enemies/Explodir.h"

#include "game/RunValues.h"
#include "platform/Animator.h"
#include "platform/Collider.h"
#include "platform/Describe.h"
#include "run/Audio.h"
#include "run/HitRecord.h"
#include "run/PlayerController.h"

RF_COMPONENT(Explodir)

void Explodir::describe(rf::TypeBuilder<Explodir>& d) { d.field("audi", &Explodir::audi); }

void Explodir::onContactEnter(rf::Collider& other) {
  rf::GameObject& o = other.gameObject();
  if (o.name() != "Player") return;
  if (auto* anim = o.getComponent<rf::Animator>()) anim->setBool("Dead", true);
  if (auto* player = o.getComponent<PlayerController>()) {
    // Damage of nothing on an empty life runs the death check, invulnerable or not.
    HitRecord::note(gameObject(), false, o.transform().position().x);
    run::PlayerController::lifeAcaba = 0;
    player->DiminuirVida(0);
  }
  // The emptied name doubles as the played-once mark. It is cleared even when no sound source is
  // there, so the sound is not kept for a later entry.
  if (!audi.value.empty()) {
    if (rf::SoundSource* s = Audio::play.get()) s->playOneShot(audi);
    audi.value.clear();
  }
}
