/*
 * Sets a bomb off on a matching contact, with bullet and ground hits both ending in explodir.
 */
#include "enemies/Bomba.h"

#include "game/HazardTraits.h"
#include "platform/Animator.h"
#include "platform/Collider.h"
#include "platform/Describe.h"
#include "weapons/SharedPools.h"

RF_COMPONENT(Bomba)
RF_HAZARD_TRAITS(Bomba, rf::kShootable)

void Bomba::describe(rf::TypeBuilder<Bomba>& d) { d.field("anim", &Bomba::anim); }

void Bomba::explodir() {
  if (anim) anim->setTrigger("Explodir");
  if (rf::GameObject* ex = SharedPools::poolExplosion()) {
    // Moved before it is switched on, so that the pooled explosion does not start at the place of
    // its last use.
    ex->transform().setPosition(transform().position());
    ex->setActive(true);
  }
}

void Bomba::onContactEnter(rf::Collider& other) {
  rf::GameObject& o = other.gameObject();
  if (o.tag() == "Bullet" || o.tag() == "SuperBullet") {
    o.setActive(false);
    explodir();
  }
  if (o.tag() == "chao") explodir();
}
