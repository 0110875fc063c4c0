/*
 * Releases a hinged object at a bullet's touch, using the hinge's own enabled state as the record
 * of whether that has happened.
 */
#include "enemies/Despregar.h"

#include "game/HazardTraits.h"
#include "platform/Body.h"
#include "platform/Collider.h"
#include "platform/Describe.h"
#include "platform/HingeJoint.h"
#include "run/Audio.h"

RF_COMPONENT(Despregar)
RF_HAZARD_TRAITS(Despregar, rf::kShootable)

void Despregar::describe(rf::TypeBuilder<Despregar>& d) {
  d.field("audi", &Despregar::audi);
  d.field("hidle", &Despregar::hidle);
}

void Despregar::onContactEnter(rf::Collider& other) {
  rf::GameObject& o = other.gameObject();
  if (o.tag() != "Bullet" && o.tag() != "SuperBullet") return;
  rf::HingeJoint* h = hidle.get();
  // Tested before the bullet is switched off, so a shot that releases nothing flies on.
  if (!h || !h->enabled()) return;
  h->setEnabled(false);
  o.setActive(false);
  if (rf::SoundSource* s = Audio::play.get()) s->playOneShot(audi);
}
