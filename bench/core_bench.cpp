// Engine core figures: routine allocation and resume cost, find by tag,
// template copies. Printed as counters measured in the same run.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>

#include "platform/Describe.h"
#include "platform/World.h"
#include "support/Allocations.h"
#include "support/CallTarget.h"

using rfbench::gAllocs;
using rfbench::gCounting;

using namespace rf;

namespace {

class Worker : public Component {
 public:
  static void describe(TypeBuilder<Worker>&) {}
  Routine twoFrames() {
    co_await nextFrame();
    co_await nextFrame();
  }
  Routine forever() {
    for (;;) co_await nextFrame();
  }
  // A frame of a size no other routine here has.
  Routine wide() {
    std::array<char, 600> pad{};
    benchmark::DoNotOptimize(pad.data());
    co_await nextFrame();
    benchmark::DoNotOptimize(pad.data());
  }
};
RF_COMPONENT(Worker)

// Runs first, while the process has only the first slab: a world that has
// run for a while meets a routine frame of a new size (a new kind of enemy
// starting its routines) and takes it, and its slots and list entries,
// from what was made with the world.
void BM_ANewFrameSizeAllocatesNothing(benchmark::State& state) {
  long allocs = 0;
  for (auto _ : state) {
    World world;
    Worker& w = world.createObject("W").addComponent<Worker>();
    for (int i = 0; i < 32; ++i) w.startRoutine(w.twoFrames());
    for (int f = 0; f < 3; ++f) world.frame(1.0 / 60);
    gAllocs = 0;
    gCounting = true;
    for (int i = 0; i < 16; ++i) w.startRoutine(w.wide());
    for (int f = 0; f < 2; ++f) world.frame(1.0 / 60);
    gCounting = false;
    allocs = gAllocs;
  }
  state.counters["allocations_for_16_routines_of_a_new_frame_size"] = static_cast<double>(allocs);
}
BENCHMARK(BM_ANewFrameSizeAllocatesNothing)->Iterations(1);

void BM_RoutinesAllocateNothingAfterWarmUp(benchmark::State& state) {
  World world;
  Worker& w = world.createObject("W").addComponent<Worker>();
  auto cycle = [&] {
    for (int i = 0; i < 10000; ++i) w.startRoutine(w.twoFrames());
    for (int f = 0; f < 3; ++f) world.frame(1.0 / 60);
  };
  cycle();  // warm-up: the pool and the scheduler's lists reach their size
  long allocs = 0;
  for (auto _ : state) {
    gAllocs = 0;
    gCounting = true;
    cycle();
    gCounting = false;
    allocs = gAllocs;
  }
  state.counters["allocations_per_10000_routines"] = static_cast<double>(allocs);
}
BENCHMARK(BM_RoutinesAllocateNothingAfterWarmUp)->Iterations(5);

double secondsOf(auto&& f, int reps) {
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < reps; ++i) f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / reps;
}

// A resume is the cost of a world.frame with 10,000 routines waiting for the
// next frame less that of the same frame of a world without them, per
// routine. Beside it, measured in the same rounds: a bare C++20 resume of
// 10,000 such routines with no scheduler (the loop is a load of the handle
// and `call *(%rax)`), and the baseline, a call through a vtable into
// another unit. The baseline is kept honest in CallTarget.h: the objects
// come from a factory in CallTarget.cpp that picks their type at run time,
// so this unit can neither see the callee nor inline, devirtualise or drop
// the call; the disassembly of its loop is a load of the vtable and
// `call *0x10(%rax)` into a step() that does `addl $0x1,0x8(%rdi)`. Each
// figure is the fastest of several rounds, as the machine may be shared; on
// this shared VM the ratios move with the core that runs them, so read
// resume_over_virtual_call beside bare_resume_over_virtual_call.
void BM_ResumeCostVersusVirtualCall(benchmark::State& state) {
  constexpr int kRoutines = 10000;
  constexpr int kRounds = 15;
  World idle, busy;
  idle.createObject("W").addComponent<Worker>();
  Worker& w = busy.createObject("W").addComponent<Worker>();
  for (int i = 0; i < kRoutines; ++i) w.startRoutine(w.forever());
  idle.frame(1.0 / 60);
  busy.frame(1.0 / 60);

  int kind = 0;
  benchmark::DoNotOptimize(kind);
  std::vector<std::unique_ptr<rfbench::CallTarget>> objs;
  for (int i = 0; i < kRoutines; ++i) objs.push_back(rfbench::makeCallTarget(kind));
  std::vector<coro::coroutine_handle<Routine::promise_type>> bare;
  for (int i = 0; i < kRoutines; ++i) bare.push_back(w.forever().release());

  double idleFrame = 1e9, busyFrame = 1e9, perCall = 1e9, perBare = 1e9;
  for (int r = 0; r < kRounds; ++r) {
    idleFrame = std::min(idleFrame, secondsOf([&] { idle.frame(1.0 / 60); }, 50));
    busyFrame = std::min(busyFrame, secondsOf([&] { busy.frame(1.0 / 60); }, 50));
    perCall = std::min(perCall, secondsOf(
                                    [&] {
                                      for (auto& o : objs) o->step();
                                      benchmark::ClobberMemory();
                                    },
                                    50) /
                                    kRoutines);
    perBare = std::min(perBare, secondsOf(
                                    [&] {
                                      for (auto h : bare) h.resume();
                                      benchmark::ClobberMemory();
                                    },
                                    50) /
                                    kRoutines);
  }
  for (auto h : bare) h.destroy();
  const double perResume = (busyFrame - idleFrame) / kRoutines;
  for (auto _ : state) benchmark::DoNotOptimize(perResume);
  state.counters["resume_ns"] = perResume * 1e9;
  state.counters["bare_resume_ns"] = perBare * 1e9;
  state.counters["virtual_call_ns"] = perCall * 1e9;
  state.counters["resume_over_virtual_call"] = perResume / perCall;
  state.counters["bare_resume_over_virtual_call"] = perBare / perCall;
}
BENCHMARK(BM_ResumeCostVersusVirtualCall)->Iterations(1);

void BM_FindByTagScales(benchmark::State& state) {
  auto costAmong = [](int n) {
    World world;
    for (int i = 0; i < n; ++i)
      world.createObject("O" + std::to_string(i)).setTag(i % 10 == 0 ? "Fim" : "Other");
    world.createObject("Target").setTag("Rare");
    std::vector<GameObject*> out;
    return secondsOf(
        [&] {
          world.findObjectsWithTag("Rare", out);
          benchmark::DoNotOptimize(out.data());
        },
        200000);
  };
  double small = costAmong(100), large = costAmong(10000);
  for (auto _ : state) benchmark::DoNotOptimize(small);
  state.counters["find_ns_among_100"] = small * 1e9;
  state.counters["find_ns_among_10000"] = large * 1e9;
  state.counters["ratio_10000_over_100"] = large / small;
}
BENCHMARK(BM_FindByTagScales)->Iterations(1);

void BM_CopyFiftyObjectTemplate(benchmark::State& state) {
  World world;
  GameObject& root = world.createTemplateObject("Segment");
  for (int i = 0; i < 49; ++i) {
    GameObject& c = world.createTemplateObject("Part " + std::to_string(i), &root);
    c.setTag("Coins");
    c.transform().setLocalPosition({static_cast<float>(i), 1, 0});
  }
  long objects = 0;
  std::vector<GameObject*> copies;
  auto t0 = std::chrono::steady_clock::now();
  double paused = 0;
  for (auto _ : state) {
    copies.push_back(&world.instantiate(root, Vec3{0, 0, 0}, 0));
    objects += 50;
    if (copies.size() == 100) {
      state.PauseTiming();
      auto p0 = std::chrono::steady_clock::now();
      for (auto* c : copies) world.destroyImmediate(*c);
      copies.clear();
      paused += std::chrono::duration<double>(std::chrono::steady_clock::now() - p0).count();
      state.ResumeTiming();
    }
  }
  double ms = (std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() - paused) * 1000;
  state.counters["objects_per_ms"] = static_cast<double>(objects) / ms;
}
BENCHMARK(BM_CopyFiftyObjectTemplate);

}  // namespace

BENCHMARK_MAIN();
