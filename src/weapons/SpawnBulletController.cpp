#include "weapons/SpawnBulletController.h"

#include "platform/Describe.h"
#include "platform/World.h"

std::array<rf::Ref<rf::GameObject>, SpawnBulletController::kFogo> SpawnBulletController::bulletFogo;
std::array<rf::Ref<rf::GameObject>, SpawnBulletController::kMissil> SpawnBulletController::bulletMissil;
std::array<rf::Ref<rf::GameObject>, SpawnBulletController::kMeteoro> SpawnBulletController::bulletMeteoro;
std::array<rf::Ref<rf::GameObject>, SpawnBulletController::kExplosion> SpawnBulletController::explosion;
std::array<rf::Ref<rf::GameObject>, SpawnBulletController::kExplosionMeteoro>
    SpawnBulletController::explosionMeteoro;
std::array<rf::Ref<rf::GameObject>, SpawnBulletController::kExplosionBala> SpawnBulletController::explosionBala;
std::array<rf::Ref<rf::GameObject>, SpawnBulletController::kBulletInimigo>
    SpawnBulletController::bulletInimigoRobô;
int SpawnBulletController::conteExplosion = 0;

RF_COMPONENT(SpawnBulletController)

void SpawnBulletController::describe(rf::TypeBuilder<SpawnBulletController>& d) {
  d.field("BolaFogo", &SpawnBulletController::BolaFogo);
  d.field("Missil", &SpawnBulletController::Missil);
  d.field("Meteoro", &SpawnBulletController::Meteoro);
  d.field("Explosion", &SpawnBulletController::Explosion);
  d.field("ExplosionMeteoro", &SpawnBulletController::ExplosionMeteoro);
  d.field("ExplosionBala", &SpawnBulletController::ExplosionBala);
  d.field("BulletInimigo", &SpawnBulletController::BulletInimigo);
  d.field("bulletList", &SpawnBulletController::bulletList);
  d.field("bulletSuperList", &SpawnBulletController::bulletSuperList);
}

namespace {

template <std::size_t N>
void fill(std::array<rf::Ref<rf::GameObject>, N>& pool, const rf::Ref<rf::GameObject>& templ) {
  for (auto& slot : pool) {
    slot = nullptr;
    rf::GameObject* t = templ.get();
    if (!t) continue;
    rf::GameObject& copy = rf::instantiate(*t, t->transform().position(), t->transform().rotation());
    copy.setActive(false);
    slot = &copy;
  }
}

template <std::size_t N>
rf::GameObject* firstFree(const std::array<rf::Ref<rf::GameObject>, N>& pool) {
  for (const auto& slot : pool) {
    rf::GameObject* o = slot.get();
    if (o && !o->activeSelf()) return o;
  }
  return nullptr;
}

}  // namespace

void SpawnBulletController::onCreate() { buildPools(); }

void SpawnBulletController::buildPools() {
  fill(bulletFogo, BolaFogo);
  fill(bulletMissil, Missil);
  fill(explosionBala, ExplosionBala);
  fill(bulletMeteoro, Meteoro);
  fill(explosion, Explosion);
  fill(explosionMeteoro, ExplosionMeteoro);
  fill(bulletInimigoRobô, BulletInimigo);
  conte = -1;
  conteSuper = -1;
}

rf::GameObject* SpawnBulletController::poolMissil() { return firstFree(bulletMissil); }
rf::GameObject* SpawnBulletController::poolMeteoro() { return firstFree(bulletMeteoro); }
rf::GameObject* SpawnBulletController::poolExplosion() { return firstFree(explosion); }
rf::GameObject* SpawnBulletController::poolExplosionMeteoro() { return firstFree(explosionMeteoro); }
rf::GameObject* SpawnBulletController::poolBulletInimigo() { return firstFree(bulletInimigoRobô); }

rf::GameObject* SpawnBulletController::poolExplosionBala() {
  conteExplosion = conteExplosion + 1 >= kExplosionBala ? 0 : conteExplosion + 1;
  return explosionBala[conteExplosion].get();
}

rf::GameObject* SpawnBulletController::GetBullet() {
  conte = conte + 1 > kBullets - 1 ? 0 : conte + 1;
  if (conte >= static_cast<int>(bulletList.size())) return nullptr;
  return bulletList[conte].get();
}

rf::GameObject* SpawnBulletController::GetBulletSuper() {
  conteSuper = conteSuper + 1 > kSuperBullets - 1 ? 0 : conteSuper + 1;
  if (conteSuper >= static_cast<int>(bulletSuperList.size())) return nullptr;
  return bulletSuperList[conteSuper].get();
}
