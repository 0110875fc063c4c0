/*
 * Keeps a missile at a level speed and ends it on the ship. calcSpeed links the steps: onCreate
 * stores the speed given to the body, and onPhysicsStep takes a difference from it as the sign of
 * a push.
 */
#include "enemies/Missil.h"

#include "game/RunValues.h"
#include "platform/Collider.h"
#include "platform/Describe.h"
#include "weapons/SharedPools.h"

RF_COMPONENT(Missil)

void Missil::describe(rf::TypeBuilder<Missil>& d) { d.field("speed", &Missil::speed); }

void Missil::onCreate() {
  rgbMissil = getComponent<rf::Body>();
  calcSpeed = speed * run::PlayerController::SpeedGlobal;
  if (rf::Body* b = rgbMissil.get()) b->setVelocity({calcSpeed, 0});
}

void Missil::onPhysicsStep() {
  rf::Body* b = rgbMissil.get();
  // With speed -2 and SpeedGlobal 3 the body gets -6; if SpeedGlobal then rises to 4, it stays at
  // -6 until a push, after which it gets -8.
  if (!b || b->velocity().x == calcSpeed) return;
  calcSpeed = speed * run::PlayerController::SpeedGlobal;
  b->setVelocity({calcSpeed, 0});
}

void Missil::onContactEnter(rf::Collider& other) {
  rf::GameObject& o = other.gameObject();
  if (o.tag() != "Nave") return;
  gameObject().setActive(false);
  const std::string& nome = gameObject().name();
  ex = nullptr;
  if (nome == "Meteoro(Clone)")
    ex = SharedPools::poolExplosionMeteoro();
  else if (nome == "Missil(Clone)")
    ex = SharedPools::poolExplosion();
  if (rf::GameObject* e = ex.get()) {
    e->transform().setPosition(o.transform().position());
    e->setActive(true);
  }
}
