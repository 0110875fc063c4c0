/*
 * Turns the runner's contact into a pooled explosion and takes the mine out of play.
 */
#include "enemies/MinaChao.h"

#include "platform/Collider.h"
#include "platform/Describe.h"
#include "platform/Drawing.h"
#include "weapons/SharedPools.h"

RF_COMPONENT(MinaChao)

void MinaChao::describe(rf::TypeBuilder<MinaChao>& d) { d.field("sprite", &MinaChao::sprite); }

void MinaChao::onContactEnter(rf::Collider& other) {
  rf::GameObject& o = other.gameObject();
  if (o.tag() != "Player") return;
  if (rf::Sprite* s = sprite.get()) s->setEnabled(false);
  ex = SharedPools::poolExplosion();
  if (rf::GameObject* e = ex.get()) {
    // The explosion is placed first and switched on after, so it does not start where it was last
    // used.
    e->transform().setPosition(o.transform().position());
    e->setActive(true);
  }
  gameObject().setActive(false);
}
