#include "level/ApagarPos.h"

#include <string_view>

#include "level/AreaEdge.h"
#include "platform/Collider.h"
#include "platform/Describe.h"
#include "platform/World.h"

RF_COMPONENT(ApagarPos)

namespace {
constexpr double kMissileGrace = 2.0;

bool isPooledCopy(std::string_view name) {
  return name == "BolaFogo(Clone)" || name == "Explosion(Clone)" || name == "ExplosionMeteoro(Clone)" ||
         name == "BalasAlien(Clone)";
}
}  // namespace

void ApagarPos::describe(rf::TypeBuilder<ApagarPos>&) {}

void ApagarPos::onContactLeave(rf::Collider& other) {
  // Only what is behind the area has been passed: the ship's tilt swings
  // the area, so what stands near its right edge may be seen leaving there.
  const rf::Collider* area = getComponent<rf::Collider>();
  if (!area || !AreaEdge::leftBehind(*area, other)) return;
  rf::GameObject& o = other.gameObject();
  if (o.tag() == "Fim") rf::destroy(o);
  if (isPooledCopy(o.name())) o.setActive(false);
  // A missile that is already off (it hit something, or was called back to
  // its pool) ends its contact on the way; a delayed switch-off would then
  // cut short its next flight instead.
  if (o.tag() == "Missil" && o.activeInHierarchy()) startRoutine(desativar(rf::Ref<rf::GameObject>(&o)));
}

rf::Routine ApagarPos::desativar(rf::Ref<rf::GameObject> objeto) {
  co_await rf::waitSeconds(kMissileGrace);
  if (rf::GameObject* o = objeto.get()) o->setActive(false);
}
