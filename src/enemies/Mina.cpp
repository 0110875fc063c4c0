#include "enemies/Mina.h"

#include "platform/Collider.h"
#include "platform/Describe.h"
#include "weapons/SharedPools.h"

RF_COMPONENT(Mina)

namespace {
constexpr float kHitOffset = 0.2f;
constexpr int kShotsToExplode = 2;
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
  if (o.tag() == "BulletNave") {
    o.setActive(false);
    const rf::Vec3 p = o.transform().position();
    if (rf::GameObject* hit = SharedPools::poolExplosionBala()) {
      hit->setActive(false);
      hit->setActive(true);
      hit->transform().setPosition({p.x + kHitOffset, p.y, 0});
    }
    contador = contador + 1;
    if (contador == kShotsToExplode) explodir(p);
  }
}
