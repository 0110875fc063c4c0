#include "enemies/Mina.h"

#include "platform/Collider.h"
#include "platform/Describe.h"
#include "weapons/Hit.h"
#include "weapons/SharedPools.h"

RF_COMPONENT(Mina)

namespace {
constexpr int kShotsToExplode = 2;
// Only the ship's bullets reach a mine in the air; each is spent on it.
constexpr Hit::Rule kHits{.runnerBullets = false};
}  // namespace

void Mina::describe(rf::TypeBuilder<Mina>&) {}

void Mina::explodir(rf::Vec3 onde) {
  ex = SharedPools::poolExplosion();
  if (rf::GameObject* e = ex.get()) {
    e->transform().setPosition(onde);
    e->setActive(true);
  }
  gameObject().setActive(false);
}

void Mina::onContactEnter(rf::Collider& other) {
  rf::GameObject& o = other.gameObject();
  if (o.tag() == "Nave") {
    explodir(o.transform().position());
    return;  // switched off: the mine is gone
  }
  if (Hit::take(o, kHits)) {
    contador = contador + 1;
    if (contador == kShotsToExplode) explodir(o.transform().position());
  }
}
