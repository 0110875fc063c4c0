/*
 * Runs as a chain of timed routines: each cycle draws a height, places one object or two, perhaps
 * adds a dragon, then either starts the next cycle or shuts the spawner down. The drawn heights
 * are kept in fields, so segundaAltura must run after the first draw and before the second
 * colocar. Bees and meteors both go through colocar, where abelhas decides between a timed copy
 * and a pooled object.
 */
#include "enemies/SpawnMeteoro.h"

#include <algorithm>

#include "level/Movimentar.h"
#include "platform/Describe.h"
#include "platform/Random.h"
#include "platform/World.h"
#include "weapons/SharedPools.h"

RF_COMPONENT(SpawnMeteoro)

namespace {
constexpr float kFirstWait = 2;
constexpr float kAhead = 2;
constexpr double kCopyLife = 6;
// A second height exists; the draws below then end with certainty, but a
// window of a few hundredths could still take long, so they are bounded.
constexpr int kMaxRedraws = 1000;
}  // namespace

void SpawnMeteoro::describe(rf::TypeBuilder<SpawnMeteoro>& d) {
  d.field("meteoro", &SpawnMeteoro::meteoro);
  d.field("dragon", &SpawnMeteoro::dragon);
  d.field("mov", &SpawnMeteoro::mov);
  d.field("tempoSpawn", &SpawnMeteoro::tempoSpawn);
  d.field("randomMin", &SpawnMeteoro::randomMin);
  d.field("randomMax", &SpawnMeteoro::randomMax);
  d.field("intervalo", &SpawnMeteoro::intervalo);
  d.field("QuantMeteoro", &SpawnMeteoro::QuantMeteoro);
  d.field("abelhas", &SpawnMeteoro::abelhas);
}

// QuantMeteoro is not reset here, so a later switch-on continues from the count left.
void SpawnMeteoro::onActivate() { startRoutine(Spawnmeteoro(kFirstWait)); }

void SpawnMeteoro::colocar(float altura) {
  const rf::Vec3 aqui = transform().position();
  rf::GameObject* modelo = meteoro.get();
  const float z = modelo ? modelo->transform().position().z : 0;
  const rf::Vec3 onde{aqui.x + kAhead, altura, z};
  if (abelhas) {
    if (!modelo) return;
    rf::GameObject& abelha = rf::instantiate(*modelo, onde, 0);
    rf::destroy(abelha, kCopyLife);
    objeto = &abelha;
    return;
  }
  rf::GameObject* m = SharedPools::poolMeteoro();
  objeto = m;
  if (!m) return;
  // Moved before it is switched on, so that it does not become active at its old place.
  m->transform().setPosition(onde);
  m->setActive(true);
}

bool SpawnMeteoro::segundaAltura() {
  const float baixo = std::min(randomMin, randomMax), alto = std::max(randomMin, randomMax);
  // One end of the range must lie more than intervalo from the first height. With a range of 2 to
  // 10 and a first height of 5, intervalo 3 passes (10 - 5 = 5), while intervalo 6 fails on both
  // sides (3 and 5) and no draw is made.
  if (!(aleatorioMeteoro - baixo > intervalo || alto - aleatorioMeteoro > intervalo)) return false;
  for (int i = 0; i < kMaxRedraws; ++i) {
    aleatorioMeteoro2 = rf::Random::range(randomMin, randomMax);
    const float d = aleatorioMeteoro2 - aleatorioMeteoro;
    if (d > intervalo || d < -intervalo) return true;
  }
  return false;
}

rf::Routine SpawnMeteoro::Spawnmeteoro(float tempo) {
  co_await rf::waitSeconds(tempo);
  aleatorioMeteoro = rf::Random::range(randomMin, randomMax);
  colocar(aleatorioMeteoro);
  if (rf::Random::range(1, 3) == 2 && segundaAltura()) colocar(aleatorioMeteoro2);
  QuantMeteoro = QuantMeteoro - 1;
  objeto = nullptr;
  co_await rf::waitSeconds(tempoSpawn);

  if (rf::Random::range(1, 5) == 1) {
    aleatorioDragon = rf::Random::range(randomMin, randomMax);
    if (rf::GameObject* modelo = dragon.get()) {
      rf::GameObject& d = rf::instantiate(*modelo);
      d.transform().setPosition({transform().position().x + kAhead, aleatorioDragon, 0});
      rf::destroy(d, kCopyLife);
    }
  }
  co_await rf::waitSeconds(tempoSpawn);

  // Tested after the placing, so a starting count of 0 or 1 gives one full cycle either way.
  if (QuantMeteoro <= 0) {
    if (Movimentar* m = mov.get()) m->setEnabled(false);
    rf::world().reclaimMemory();
    stopAllRoutines();
    co_return;
  }
  startRoutine(Spawnmeteoro(0));
}
