// The game frame as the headless program runs it: "Jogo" played by the
// strong bot (jumps, slides, shots, monsters, traps, coins, flights, bosses,
// segments placed ahead), seed 3, fixed frames of 1/60 s, the same calls as
// RunLoop::step. Three stretches of one game are measured, 10,000 frames
// each: from the start (after ten warm-up seconds), from minute 20 and from
// minute 30 (played there unmeasured), so the figures hold at speeds 6 to 9
// with enemies, bullets, explosions, the ship and bosses on screen. Every
// stretch is played twice in two sessions (the game is the same to the bit);
// the figures are the first play's, the second tells noise from work.
// Side by side, per stretch:
//   - frame_over_step: mean frame / mean b2World::Step of that frame (goal 2);
//     outside_over_step: the rest of the frame / the step (goal 1);
//   - bot_share: the bot's think() over the whole frame (the bot is a test
//     driver, not the game: its cost is left in the frame and printed apart),
//     without_bot_over_step: the frame less the bot / the step;
//   - sim_s_per_wall_s: simulated seconds per wall second of the whole loop,
//     step_ceiling_sim_s_per_wall_s: the same if only Box2D's step ran;
//   - p50_us, p99_us, p99_over_p50: frame time percentiles (goal p99 <= 2 x
//     p50), without_bot_p99_over_p50 the same for the frame less the bot;
//   - what the slowest 1 % of frames did, as shares: slow_copying (a
//     template was copied: a segment placement, a popup ...), slow_removing
//     (no copy; objects were destroyed: a segment's clean-up, pooled
//     objects ...), slow_creating (a pooled object ran its creation at its
//     first switch-on), slow_step (Box2D's step over half the frame), slow_bot (the bot over half
//     the frame), slow_noise (the same frame took under 1.5 x p50 in the
//     second play), slow_other (the rest);
//   - allocs_per_frame: malloc, calloc, realloc and operator new per frame;
//     allocs_per_steady_frame: over the frames that made no object (template
//     copies are what the game is made to create) and created no component
//     (the creation step of a pooled object at its first activation), the
//     goal being 0; steady_frames says how many those were (with
//     RUNFIRE_TRACE_ALLOCS=1 the second play counts, and so traces, only the
//     steady frames that allocated in the first: the call stacks printed are
//     those of the steady allocations);
//   - draw_items_at_most: the most draw items (world and UI) a headless
//     frame built, the goal being 0, beside hit_targets, the UI hit targets
//     of the last frame (what pointer, focus and keys still need);
//   - speed_min, speed_max (PlayerController::SpeedGlobal), flight_share
//     (frames in flight), dead_share (frames after a death).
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
#include "platform/Animator.h"
#include "platform/Drawing.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "platform/World.h"
#include "run/PlayerController.h"
#include "support/Allocations.h"

using rfbench::gAllocs;
using rfbench::gCounting;

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60.0;
constexpr int kWarmup = 600;    // ten seconds: the first segments, pools and lists grow
constexpr int kFrames = 10000;  // measured per stretch

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// One frame of a measured stretch.
struct Frame {
  double whole = 0, bot = 0, step = 0;
  bool copied = false, removed = false, created = false;
};

struct Play {
  std::vector<Frame> frames;
  double stepTotal = 0;
  long allocs = 0, steadyAllocs = 0, steadyFrames = 0;
  std::vector<char> steadyAllocated;  // per measured frame
  float speedMin = 1e9f, speedMax = 0;
  long flying = 0, dead = 0;
  size_t objectsLive = 0, drawItems = 0, hitTargets = 0;
};

// Plays seed 3 from its start, measuring kFrames frames from frame `from`.
// With `countOnly`, allocations are counted only in the measured frames it
// marks.
bool play(const rf::Options& options, int from, Play& out, std::string& error,
          const std::vector<char>* countOnly = nullptr) {
  rf::Session session(options);
  if (!session.start("Jogo", 3, error)) return false;
  rf::World& world = session.world();
  rf::DrawSystem& draw = *world.system<rf::DrawSystem>();
  draw.setBuildsItems(false);  // as the headless program does
  rf::Bot bot;
  std::vector<rf::ScriptAction> actions;
  rf::Physics::StepClock step;
  rf::Physics::of(world).measureSteps(&step);
  out.frames.reserve(kFrames);
  double stepAtStart = 0;
  for (int i = 0; i < from + kFrames; ++i) {
    const bool measured = i >= from;
    if (i == from) stepAtStart = step.seconds;
    const uint64_t made = world.objectsMade(), created = world.creations();
    const size_t live = world.liveObjectCount();
    const double stepBefore = step.seconds;
    gAllocs = 0;
    gCounting = measured && (!countOnly || (*countOnly)[static_cast<size_t>(i - from)]);
    const auto t0 = Clock::now();
    actions.clear();
    bot.think(world, actions);
    const auto t1 = Clock::now();
    for (const rf::ScriptAction& a : actions) session.apply(a);
    world.frame(kFrame);
    const auto t2 = Clock::now();
    gCounting = false;
    if (!measured) continue;
    const uint64_t madeNow = world.objectsMade() - made;
    Frame f{seconds(t2 - t0),
            seconds(t1 - t0),
            step.seconds - stepBefore,
            madeNow != 0,
            world.liveObjectCount() < live + madeNow,
            world.creations() != created};
    out.frames.push_back(f);
    out.allocs += gAllocs;
    if (!f.copied && !f.created) {
      out.steadyAllocs += gAllocs;
      out.steadyAllocated.resize(out.frames.size());
      out.steadyAllocated.back() = gAllocs != 0;
      ++out.steadyFrames;
    }
    out.drawItems = std::max(out.drawItems, draw.drawList().items().size());
    out.speedMin = std::min(out.speedMin, PlayerController::SpeedGlobal);
    out.speedMax = std::max(out.speedMax, PlayerController::SpeedGlobal);
    const rf::GameObject* player = world.findObject("Player");
    const rf::Animator* anim = player ? player->getComponent<rf::Animator>() : nullptr;
    const bool isDead = anim && anim->getBool("Dead");
    out.dead += isDead;
    out.flying += anim && anim->getBool("Fumaca") && !isDead;
  }
  rf::Physics::of(world).measureSteps(nullptr);
  out.stepTotal = step.seconds - stepAtStart;
  out.objectsLive = world.liveObjectCount();
  out.hitTargets = draw.hitTargets().size();
  session.finish();
  return true;
}

double percentile(std::vector<double> v, int p) {
  std::sort(v.begin(), v.end());
  return v[v.size() * p / 100];
}

void measureStretch(benchmark::State& state, int from) {
  const std::string dir = (std::filesystem::temp_directory_path() / "runfire_game_bench").string();
  rf::Options options;
  options.headless = true;
  options.bot = true;
  options.dataDir = dir;
  rf::input().setScreenSize(static_cast<int>(rf::UiCanvas::kReferenceWidth),
                            static_cast<int>(rf::UiCanvas::kReferenceHeight));
  for (auto _ : state) {
    Play first, second;
    std::string error;
    const bool trace = rfbench::gTrace;
    for (Play* p : {&first, &second}) {
      const bool traced = trace && p == &second;
      rfbench::gTrace = traced;
      if (traced) first.steadyAllocated.resize(first.frames.size());
      std::filesystem::remove_all(dir);
      if (!play(options, from, *p, error, traced ? &first.steadyAllocated : nullptr)) {
        state.SkipWithError(error.c_str());
        return;
      }
    }
    rfbench::gTrace = trace;
    std::filesystem::remove_all(dir);

    double total = 0, botTime = 0;
    std::vector<double> whole, game;
    for (const Frame& f : first.frames) {
      total += f.whole;
      botTime += f.bot;
      whole.push_back(f.whole);
      game.push_back(f.whole - f.bot);
    }
    const double p50 = percentile(whole, 50), p99 = percentile(whole, 99);
    long slow = 0, copying = 0, removing = 0, creating = 0, stepping = 0, botting = 0, noise = 0, other = 0;
    for (size_t i = 0; i < first.frames.size(); ++i) {
      const Frame& f = first.frames[i];
      if (f.whole < p99) continue;
      ++slow;
      if (f.copied)
        ++copying;
      else if (f.removed)
        ++removing;
      else if (f.created)
        ++creating;
      else if (second.frames[i].whole < 1.5 * p50)
        ++noise;
      else if (f.step > 0.5 * f.whole)
        ++stepping;
      else if (f.bot > 0.5 * f.whole)
        ++botting;
      else
        ++other;
    }
    const double n = static_cast<double>(first.frames.size());
    state.counters["frame_over_step"] = total / first.stepTotal;
    state.counters["outside_over_step"] = (total - first.stepTotal) / first.stepTotal;
    state.counters["bot_share"] = botTime / total;
    state.counters["without_bot_over_step"] = (total - botTime) / first.stepTotal;
    state.counters["sim_s_per_wall_s"] = n * kFrame / total;
    state.counters["step_ceiling_sim_s_per_wall_s"] = n * kFrame / first.stepTotal;
    state.counters["p50_us"] = p50 * 1e6;
    state.counters["p99_us"] = p99 * 1e6;
    state.counters["p99_over_p50"] = p99 / p50;
    state.counters["without_bot_p99_over_p50"] = percentile(game, 99) / percentile(game, 50);
    state.counters["slow_copying"] = static_cast<double>(copying) / slow;
    state.counters["slow_removing"] = static_cast<double>(removing) / slow;
    state.counters["slow_creating"] = static_cast<double>(creating) / slow;
    state.counters["slow_step"] = static_cast<double>(stepping) / slow;
    state.counters["slow_bot"] = static_cast<double>(botting) / slow;
    state.counters["slow_noise"] = static_cast<double>(noise) / slow;
    state.counters["slow_other"] = static_cast<double>(other) / slow;
    state.counters["allocs_per_frame"] = static_cast<double>(first.allocs) / n;
    state.counters["allocs_per_steady_frame"] =
        first.steadyFrames ? static_cast<double>(first.steadyAllocs) / first.steadyFrames : 0;
    state.counters["steady_frames"] = static_cast<double>(first.steadyFrames);
    state.counters["speed_min"] = first.speedMin;
    state.counters["speed_max"] = first.speedMax;
    state.counters["flight_share"] = first.flying / n;
    state.counters["dead_share"] = first.dead / n;
    state.counters["draw_items_at_most"] = static_cast<double>(first.drawItems);
    state.counters["hit_targets"] = static_cast<double>(first.hitTargets);
    state.counters["objects_live"] = static_cast<double>(first.objectsLive);
  }
}

void BM_JogoFromTheStart(benchmark::State& state) { measureStretch(state, kWarmup); }
void BM_JogoFromMinute20(benchmark::State& state) { measureStretch(state, 20 * 60 * 60); }
void BM_JogoFromMinute30(benchmark::State& state) { measureStretch(state, 30 * 60 * 60); }
BENCHMARK(BM_JogoFromTheStart)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JogoFromMinute20)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JogoFromMinute30)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
