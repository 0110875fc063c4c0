// The game frame as the headless program runs it: "Jogo" played by the bot
// (jumps, slides, shots, monsters, traps, coins, segments placed ahead), seed
// 3, fixed frames of 1/60 s, the same calls as RunLoop::step. Every figure is
// measured in this one run, side by side:
//   - frame_over_step: mean frame / mean b2World::Step of that frame (goal 2);
//     outside_over_step: the rest of the frame / the step (goal 1);
//   - bot_share: the bot's think() over the whole frame (the bot is a test
//     driver, not the game: its cost is left in the frame and printed apart),
//     without_bot_over_step: the frame less the bot / the step;
//   - sim_s_per_wall_s: simulated seconds per wall second of the whole loop,
//     step_ceiling_sim_s_per_wall_s: the same if only Box2D's step ran;
//   - p50_us, p99_us, p99_over_p50: frame time percentiles (goal p99 ≤ 2 × p50),
//     and the share of the slowest 1 % of frames that copied templates;
//     without_bot_p99_over_p50: the same ratio of the frame less the bot;
//   - allocs_per_frame: malloc, calloc, realloc and operator new per frame
//     over every measured frame; allocs_per_steady_frame: over the frames
//     that made no object (template copies are what the game is made to
//     create) and created no component (the creation step of a pooled object
//     at its first activation, e.g. an explosion's first animator loading its
//     controller), the goal being 0; steady_frames says how many those were.
// The machine may be shared: ratios inside one run hold, absolute times vary.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "app/Bot.h"
#include "app/CommandLine.h"
#include "app/Session.h"
#include "platform/Drawing.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "platform/World.h"
#include "support/Allocations.h"

using rfbench::gAllocs;
using rfbench::gCounting;

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60.0;
constexpr int kWarmup = 600;    // ten seconds: the first segments, pools and lists grow
constexpr int kFrames = 10000;  // measured

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_HeadlessJogoWithBot(benchmark::State& state) {
  const std::string dir = (std::filesystem::temp_directory_path() / "runfire_game_bench").string();
  std::filesystem::remove_all(dir);
  rf::Options options;
  options.headless = true;
  options.bot = true;
  options.dataDir = dir;
  rf::input().setScreenSize(static_cast<int>(rf::UiCanvas::kReferenceWidth),
                            static_cast<int>(rf::UiCanvas::kReferenceHeight));
  for (auto _ : state) {
    rf::Session session(options);
    std::string error;
    if (!session.start("Jogo", 3, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    rf::World& world = session.world();
    world.system<rf::DrawSystem>()->setBuildsItems(false);  // as the headless program does
    rf::Bot bot;
    std::vector<rf::ScriptAction> actions;
    rf::Physics::StepClock step;
    rf::Physics::of(world).measureSteps(&step);

    std::vector<double> frameTimes, gameTimes;  // whole frame; the frame less the bot
    std::vector<char> copied;
    frameTimes.reserve(kFrames);
    gameTimes.reserve(kFrames);
    copied.reserve(kFrames);
    double total = 0, botTime = 0, stepAtStart = 0;
    long allocs = 0, steadyAllocs = 0, steadyFrames = 0;
    for (int i = 0; i < kWarmup + kFrames; ++i) {
      const bool measured = i >= kWarmup;
      if (i == kWarmup) stepAtStart = step.seconds;
      const uint64_t made = world.objectsMade(), created = world.creations();
      gAllocs = 0;
      gCounting = measured;
      const auto t0 = Clock::now();
      actions.clear();
      bot.think(world, actions);
      const auto t1 = Clock::now();
      for (const rf::ScriptAction& a : actions) session.apply(a);
      world.frame(kFrame);
      const auto t2 = Clock::now();
      gCounting = false;
      if (!measured) continue;
      const double f = seconds(t2 - t0);
      total += f;
      botTime += seconds(t1 - t0);
      frameTimes.push_back(f);
      gameTimes.push_back(seconds(t2 - t1));
      const bool copies = world.objectsMade() != made;
      copied.push_back(copies);
      allocs += gAllocs;
      if (!copies && world.creations() == created) {
        steadyAllocs += gAllocs;
        ++steadyFrames;
      }
    }
    rf::Physics::of(world).measureSteps(nullptr);
    const double stepTotal = step.seconds - stepAtStart;

    std::vector<size_t> order(frameTimes.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return frameTimes[a] < frameTimes[b]; });
    const double p50 = frameTimes[order[order.size() / 2]];
    const double p99 = frameTimes[order[order.size() * 99 / 100]];
    size_t slowest = 0, slowestCopying = 0;
    for (size_t k = order.size() * 99 / 100; k < order.size(); ++k, ++slowest)
      slowestCopying += copied[order[k]];

    state.counters["frame_over_step"] = total / stepTotal;
    state.counters["outside_over_step"] = (total - stepTotal) / stepTotal;
    state.counters["bot_share"] = botTime / total;
    state.counters["without_bot_over_step"] = (total - botTime) / stepTotal;
    state.counters["sim_s_per_wall_s"] = kFrames * kFrame / total;
    state.counters["step_ceiling_sim_s_per_wall_s"] = kFrames * kFrame / stepTotal;
    state.counters["p50_us"] = p50 * 1e6;
    state.counters["p99_us"] = p99 * 1e6;
    state.counters["p99_over_p50"] = p99 / p50;
    std::sort(gameTimes.begin(), gameTimes.end());
    state.counters["without_bot_p99_over_p50"] =
        gameTimes[gameTimes.size() * 99 / 100] / gameTimes[gameTimes.size() / 2];
    state.counters["slowest_1pct_copying_share"] = static_cast<double>(slowestCopying) / slowest;
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / kFrames;
    state.counters["allocs_per_steady_frame"] =
        steadyFrames ? static_cast<double>(steadyAllocs) / steadyFrames : 0;
    state.counters["steady_frames"] = static_cast<double>(steadyFrames);
    state.counters["objects_live"] = static_cast<double>(world.liveObjectCount());
    session.finish();
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_HeadlessJogoWithBot)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
