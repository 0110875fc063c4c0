/*
 * Holds the program-wide arrays of reusable objects and hands out their entries. build() has to
 * run before the getters are of use, since until then every slot is null. Five getters scan for an
 * inactive object, while the bullet explosions are dealt in rotation through conteExplosion,
 * whatever their state.
 */
#include "weapons/SharedPools.h"

#include "platform/World.h"

std::array<rf::Ref<rf::GameObject>, SharedPools::kFogo> SharedPools::bulletFogo;
std::array<rf::Ref<rf::GameObject>, SharedPools::kMissil> SharedPools::bulletMissil;
std::array<rf::Ref<rf::GameObject>, SharedPools::kMeteoro> SharedPools::bulletMeteoro;
std::array<rf::Ref<rf::GameObject>, SharedPools::kExplosion> SharedPools::explosion;
std::array<rf::Ref<rf::GameObject>, SharedPools::kExplosionMeteoro> SharedPools::explosionMeteoro;
std::array<rf::Ref<rf::GameObject>, SharedPools::kExplosionBala> SharedPools::explosionBala;
std::array<rf::Ref<rf::GameObject>, SharedPools::kBulletInimigo> SharedPools::bulletInimigoRobô;
int SharedPools::conteExplosion = 0;

namespace {

// The slot is cleared before the template is tested, so a build without that template does not
// keep references from the build before.
template <std::size_t N>
void fill(std::array<rf::Ref<rf::GameObject>, N>& pool, rf::GameObject* templ) {
  for (auto& slot : pool) {
    slot = nullptr;
    if (!templ) continue;
    rf::GameObject& copy =
        rf::instantiate(*templ, templ->transform().position(), templ->transform().rotation());
    copy.setActive(false);
    slot = &copy;
  }
}

// Nothing is reserved here: until the caller switches the object on, the next request returns the
// same one.
template <std::size_t N>
rf::GameObject* firstFree(const std::array<rf::Ref<rf::GameObject>, N>& pool) {
  for (const auto& slot : pool) {
    rf::GameObject* o = slot.get();
    if (o && !o->activeSelf()) return o;
  }
  return nullptr;
}

// Compares identity and ignores the active flag, so a pooled shot is recognised even while it is
// switched off.
template <std::size_t N>
bool holds(const std::array<rf::Ref<rf::GameObject>, N>& pool, const rf::GameObject* o) {
  for (const auto& slot : pool)
    if (slot.get() == o) return true;
  return false;
}

}  // namespace

void SharedPools::build(const Templates& t) {
  fill(bulletFogo, t.BolaFogo);
  fill(bulletMissil, t.Missil);
  fill(explosionBala, t.ExplosionBala);
  fill(bulletMeteoro, t.Meteoro);
  fill(explosion, t.Explosion);
  fill(explosionMeteoro, t.ExplosionMeteoro);
  fill(bulletInimigoRobô, t.BulletInimigo);
}

rf::GameObject* SharedPools::poolMissil() { return firstFree(bulletMissil); }
rf::GameObject* SharedPools::poolMeteoro() { return firstFree(bulletMeteoro); }
rf::GameObject* SharedPools::poolExplosion() { return firstFree(explosion); }
rf::GameObject* SharedPools::poolExplosionMeteoro() { return firstFree(explosionMeteoro); }
rf::GameObject* SharedPools::poolBulletInimigo() { return firstFree(bulletInimigoRobô); }

rf::GameObject* SharedPools::poolExplosionBala() {
  // The counter steps before the read: 8 gives 9, then 9 + 1 reaches 10 and wraps to 0. It
  // advances even when the entry is null.
  conteExplosion = conteExplosion + 1 >= kExplosionBala ? 0 : conteExplosion + 1;
  return explosionBala[conteExplosion].get();
}

bool SharedPools::isShot(const rf::GameObject* o) {
  return holds(bulletFogo, o) || holds(bulletInimigoRobô, o) || holds(bulletMeteoro, o) ||
         holds(bulletMissil, o);
}
