/*
 * Passes contact damage to the runner or the ship, picked by a flight flag that is read at
 * switch-on and not during contact. onCreate must find the runner first, because onActivate reads
 * the flag from its animator.
 */
#include "run/CurpirFogo.h"

#include "game/HazardTraits.h"
#include "platform/Collider.h"
#include "platform/Describe.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "run/HitRecord.h"
#include "run/NaveController.h"

RF_COMPONENT(CurpirFogo)
RF_HAZARD_TRAITS(CurpirFogo, rf::kHurtsOnTouch)

namespace {
constexpr float kFireDamage = 500;
}

void CurpirFogo::describe(rf::TypeBuilder<CurpirFogo>&) {}

void CurpirFogo::onCreate() {
  rf::GameObject* o = rf::findObject("Player");
  player = o ? o->getComponent<PlayerController>() : nullptr;
}

// Runs right after creation and at every later switch-on.
void CurpirFogo::onActivate() {
  if (player && player->Anim) nave = player->Anim->getBool("Fumaca");
}

void CurpirFogo::onContactStay(rf::Collider& other) {
  rf::GameObject& o = other.gameObject();
  if (o.tag() == "Player" && !nave) {
    if (!player) return;
    HitRecord::note(gameObject(), false, o.transform().position().x);
    player->DiminuirVida(kFireDamage);
    rf::debugLog("oiewrgoeqr");
  }
  if (o.tag() == "Nave" && nave) {
    if (NaveController* n = o.getComponent<NaveController>()) {
      // DiminuirVida ignores hits while invuneravel is set, so those are not recorded; the note
      // comes before the damage, which can lose the ship.
      if (!n->invuneravel) HitRecord::note(gameObject(), true, o.transform().position().x);
      n->DiminuirVida(kFireDamage);
    }
  }
}
