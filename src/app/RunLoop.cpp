/*
 * Drives a session frame by frame from a script, a bot or both, optionally writing a record that
 * can be replayed. prepareRun() settles script, seed and scene; begin(), repeated runFrame() and
 * end() then carry the run, and run() is just these three in a row. step() does the work of one
 * frame and moves the clock, by which due actions, checksums, invariant checks and the end of the
 * run are all decided. A signal handler touches only an atomic flag, which the loop reads between
 * frames.
 */
#include "app/RunLoop.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <vector>

#include "app/Session.h"
#include "platform/ProgramExit.h"

namespace rf {

namespace {
// begin() leaves this flag as it is, so a quit requested before the loop starts still ends the run
// before its first frame.
std::atomic<bool> gQuit{false};
void onSignal(int) { gQuit = true; }

// An action is due in the frame whose clock is nearest to its time.
constexpr double kDueSlack = 0.5 * RunLoop::kFrameTime;
}  // namespace

void requestQuit() { gQuit = true; }
bool quitRequested() { return gQuit; }
void installQuitSignals() {
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
}

bool prepareRun(const Options& o, RunStart& out) {
  if (!o.script.empty()) {
    auto parsed = loadScriptFile(o.script);
    if (auto* e = std::get_if<ScriptError>(&parsed)) {
      std::fprintf(stderr, "runfire: %s\n", e->message.c_str());
      return false;
    }
    out.script = std::get<Script>(std::move(parsed));
  }
  // The command line wins over the script, and the script over the default. The seeds are
  // optionals, so a given seed of 0 counts as given.
  out.seed = o.seed ? *o.seed : out.script.seed ? *out.script.seed : 1;
  out.scene = o.scene ? *o.scene : out.script.scene ? *out.script.scene : "Menu";
  return true;
}

// The first length given wins, in the order of the branches. Adding 0.5 rounds to the nearest
// frame: a last action at 3.2 s gives 4.2 × 60 = 252 frames. Looking at the last action is enough
// because the parser refuses times that go backwards.
RunLength RunLoop::fixedLength(const Options& o, const Script& script, long defaultFrames) {
  RunLength l;
  if (o.frames)
    l.frames = *o.frames;
  else if (o.seconds)
    l.frames = static_cast<long>(*o.seconds * 60.0 + 0.5);
  else if (!script.actions.empty())
    l.frames = static_cast<long>((script.actions.back().time + 1.0) * 60.0 + 0.5);
  else
    l.frames = defaultFrames;
  return l;
}

// A replay is recognised by its checksum actions, which can match only when the frames have the
// lengths they had in the record.
bool RunLoop::needsFixedClock(const Options& o, const Script& script) {
  return !o.record.empty() ||
         std::any_of(script.actions.begin(), script.actions.end(),
                     [](const ScriptAction& a) { return a.kind == ScriptActionKind::Checksum; });
}

BotOptions botOptions(const Options& o, uint64_t seed) {
  BotOptions b;
  // The skill comes first, so that a reaction or mistakes value given on its own has the last
  // word.
  setBotSkill(o.botSkill, b);
  if (o.botReaction) b.reaction = *o.botReaction;
  if (o.botMistakes) b.mistakes = *o.botMistakes;
  b.seed = seed;
  return b;
}

// Options and start are kept by reference and must outlive the loop, as the session must. Without
// a front end there is nobody to ask for real time, so the clock is then fixed whatever the caller
// passed.
RunLoop::RunLoop(const Options& options, const RunStart& start, Session& session, FrontEnd* frontEnd,
                 bool fixedClock, RunLength length)
    : options_(options),
      start_(start),
      session_(session),
      frontEnd_(frontEnd),
      fixedClock_(fixedClock || !frontEnd),
      length_(length),
      player_(start.script),
      bot_(botOptions(options, start.seed)) {}

bool RunLoop::openRecord() {
  if (options_.record.empty()) return true;
  record_.open(options_.record);
  if (!record_) {
    std::fprintf(stderr, "runfire: cannot write the record %s\n", options_.record.c_str());
    return false;
  }
  record_ << formatReplayHeader(start_.seed, start_.scene, RUNFIRE_VERSION);
  return true;
}

bool RunLoop::finished() const {
  if (length_.frames && frame_ >= *length_.frames) return true;
  // The tiny slack keeps rounding in the summed clock from costing an extra frame.
  return length_.seconds && clock_ + 1e-9 >= *length_.seconds;
}

bool RunLoop::step(double dt) {
  // The checksum is taken before this frame's actions, and a replay compares it at the same point.
  // At 60 frames a second, second 1 falls to frame 60, since frame 59 with its slack reaches only
  // 0.992.
  if (record_.is_open() && clock_ + kDueSlack >= nextSecond_) {
    ScriptAction c;
    c.kind = ScriptActionKind::Checksum;
    c.time = nextSecond_;
    c.checksum = session_.checksum();
    record_ << formatAction(c) << "\n";
    ++nextSecond_;
  }
  botActions_.clear();
  // The bot decides on the world as it is before this frame's actions, yet its actions are applied
  // after the scripted ones.
  if (options_.bot) bot_.think(session_.world(), botActions_);
  auto scripted = player_.due(clock_ + kDueSlack);
  due_.assign(scripted.begin(), scripted.end());
  due_.insert(due_.end(), botActions_.begin(), botActions_.end());
  for (const ScriptAction& a : due_) {
    if (a.kind == ScriptActionKind::Checksum) {
      uint64_t now = session_.checksum();
      if (now != a.checksum) {
        std::fprintf(
            stderr,
            "runfire: %s: the run differs from the record at second %g (line %d): checksum %016" PRIx64
            ", recorded %016" PRIx64 "\n",
            start_.script.fileName.c_str(), a.time, a.line, now, a.checksum);
        return false;
      }
      continue;
    }
    session_.apply(a);
    if (record_.is_open()) {
      ScriptAction r = a;
      // The frame's clock replaces the scripted time, so a replay finds the action due in this
      // same frame.
      r.time = clock_;
      record_ << formatAction(r) << "\n";
    }
  }
  session_.world().frame(dt);
  ++frame_;
  // Multiplying the frame number avoids the rounding errors that a sum of 1/60 would gather.
  clock_ = fixedClock_ ? frame_ * kFrameTime : clock_ + dt;
  recorder_.observe(session_.world(), clock_);
  if (options_.checkInvariants && clock_ + kDueSlack >= nextCheck_) {
    if (std::string broken = session_.brokenInvariant(); !broken.empty()) {
      std::fprintf(stderr, "runfire: invariant broken at second %d (frame %ld): %s\n", nextCheck_, frame_,
                   broken.c_str());
      invariantBroken_ = true;
      return false;
    }
    ++nextCheck_;
  }
  return true;
}

int RunLoop::run() {
  begin();
  while (runFrame()) {
  }
  return end();
}

void RunLoop::begin() {
  installQuitSignals();
  clearProgramExit();
  exitCode_ = 0;
  differed_ = false;
}

bool RunLoop::runFrame() {
  if (quitRequested() || programExitRequested() || finished()) return false;
  if (frontEnd_ && !frontEnd_->poll()) return false;
  double dt = fixedClock_ ? kFrameTime : frontEnd_->realFrameTime();
  if (!step(dt)) {
    exitCode_ = invariantBroken_ ? kExitInvariant : 3;
    differed_ = true;
    return false;
  }
  // step() has already counted this frame, so finished() tells here whether the run's length ends
  // with it; a quit by signal is not foreseen.
  if (frontEnd_ && !frontEnd_->present(finished())) {
    exitCode_ = 1;
    return false;
  }
  return true;
}

int RunLoop::end() {
  if (options_.report && !differed_) {
    nlohmann::json j = session_.report(static_cast<uint64_t>(frame_));
    j["run"] = recorder_.report();
    if (options_.bot && options_.reportBot)
      j["bot"] = {{"reaction", bot_.options().reaction},
                  {"mistakes", bot_.options().mistakes},
                  {"jumps", bot_.jumps()},
                  {"drops", bot_.drops()},
                  {"hearts", bot_.hearts()},
                  {"shots", bot_.shots()},
                  {"superShots", bot_.superShots()},
                  {"misjudged", bot_.misjudged()},
                  {"revives", bot_.revives()},
                  {"lapses", bot_.lapses()}};
    std::cout << j.dump(2) << std::endl;
  }
  return exitCode_;
}

}  // namespace rf
