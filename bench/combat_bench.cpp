// Combat figures: a frame of the game scene with every shared pool busy and
// the gun firing in every frame allocates nothing; and what such a frame
// costs. Printed as counters measured in the same run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/Input.h"
#include "platform/Physics.h"
#include "platform/SettingsStore.h"
#include "platform/World.h"
#include "run/PlayerController.h"
#include "support/Allocations.h"
#include "weapons/SpawnBulletController.h"

using rfbench::gAllocs;
using rfbench::gCounting;

namespace {

using S = SpawnBulletController;
constexpr double kFrame = 1.0 / 60.0;

// Every pooled object on, in view ahead of the runner and clear of it (fire
// balls and robot shots fly left and would end the run); the explosions that
// switched themselves off since are switched on again (restarted).
template <class Pool>
void keepBusy(Pool& pool, float x, float y) {
  for (auto& r : pool) {
    rf::GameObject* o = r.get();
    if (!o || o->activeSelf()) continue;
    o->transform().setPosition({x, y, 0});
    o->setActive(true);
    x += 1.2f;
  }
}

void allBusy() {
  keepBusy(S::bulletFogo, 3, 5);
  keepBusy(S::bulletMissil, 3, 4);
  keepBusy(S::bulletMeteoro, 3, 6);
  keepBusy(S::explosion, 4, 2);
  keepBusy(S::explosionMeteoro, 4, 3);
  keepBusy(S::bulletInimigoRobô, 3, 7);  // above the runner: the robot's shots fly and hurt
  // Handed out in turn and restarted, as a monster hit by a bullet does.
  for (int i = 0; i < S::kExplosionBala; ++i) {
    rf::GameObject* e = S::poolExplosionBala();
    e->setActive(false);
    e->transform().setPosition({6 + 0.5f * i, 0.7f, 0});
    e->setActive(true);
  }
}

// The game scene with its run begun but the runner held still (no segment
// is placed, so what is counted is the pools, the gun and the frame).
struct Game {
  rf::SettingsStore store;
  rf::Input input;
  rf::World world;
  S* gun = nullptr;
  long frames = 0;
  Game() {
    rf::installSettings(&store);
    rf::installInput(&input);
    input.setScreenSize(1920, 1080);
    world.setAssetRoot(RUNFIRE_SOURCE_ASSETS);
    if (!world.loadSceneNow("Jogo")) std::abort();
    gun = world.findObject("Arma")->getComponent<S>();
    PlayerController::inicio = false;
  }
  ~Game() {
    rf::installInput(nullptr);
    rf::installSettings(nullptr);
    rf::resetLayerCollisions();
  }
  // One frame: every pool busy and the gun at work. In each cycle of 80
  // frames: quick shots, then a press held for 70 frames (1.17 s, a full
  // charge) and its super shot, then quick shots again.
  void frame() {
    PlayerController::SpeedGlobal = 0;
    allBusy();
    const long phase = frames++ % 80;
    if (phase == 5) {
      gun->SuperShoot();
    } else if (phase < 5 || phase >= 75) {
      gun->Shoot();
    }
    world.frame(kFrame);
  }
};

int busy(const std::vector<rf::Ref<rf::GameObject>>& list) {
  int n = 0;
  for (const auto& b : list) n += b->activeSelf();
  return n;
}

void BM_FrameWithEveryPoolBusyAllocatesNothing(benchmark::State& state) {
  Game g;
  for (int i = 0; i < 240; ++i) g.frame();  // warm-up: lists, routine frames and contact pairs grow
  long allocs = 0, frames = 0;
  int mostSuper = 0;
  for (auto _ : state) {
    gAllocs = 0;
    gCounting = true;
    g.frame();
    gCounting = false;
    allocs += gAllocs;
    ++frames;
    mostSuper = std::max(mostSuper, busy(g.gun->bulletSuperList));
  }
  state.counters["allocations_in_all_frames"] = static_cast<double>(allocs);
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["bullets_flying"] = busy(g.gun->bulletList);
  state.counters["super_bullets_flying_at_most"] = mostSuper;
}
BENCHMARK(BM_FrameWithEveryPoolBusyAllocatesNothing)->Iterations(800)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
