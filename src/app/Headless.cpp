#include "app/Headless.h"

#include <atomic>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "app/Bot.h"
#include "app/Script.h"
#include "app/Session.h"

namespace rf {

namespace {
std::atomic<bool> gQuit{false};
void onSignal(int) { gQuit = true; }

constexpr double kFrameTime = 1.0 / 60.0;
// An action is due in the frame whose clock is nearest to its time.
constexpr double kDueSlack = 0.5 * kFrameTime;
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
  out.seed = o.seed ? *o.seed : out.script.seed ? *out.script.seed : 1;
  out.scene = o.scene ? *o.scene : out.script.scene ? *out.script.scene : "Menu";
  return true;
}

int runHeadless(const Options& o) {
  RunStart start;
  if (!prepareRun(o, start)) return 2;
  const Script& script = start.script;
  const uint64_t seed = start.seed;
  const std::string& scene = start.scene;

  long frames;
  if (o.frames) {
    frames = *o.frames;
  } else if (o.seconds) {
    frames = static_cast<long>(*o.seconds * 60.0 + 0.5);
  } else if (!script.actions.empty()) {
    frames = static_cast<long>((script.actions.back().time + 1.0) * 60.0 + 0.5);
  } else {
    frames = 600;
  }

  std::ofstream record;
  if (!o.record.empty()) {
    record.open(o.record);
    if (!record) {
      std::fprintf(stderr, "runfire: cannot write the record %s\n", o.record.c_str());
      return 2;
    }
    record << formatReplayHeader(seed, scene, RUNFIRE_VERSION);
  }

  Session session(o);
  std::string error;
  if (!session.start(scene, seed, error)) {
    std::fprintf(stderr, "runfire: %s\n", error.c_str());
    return 1;
  }

  installQuitSignals();
  ScriptPlayer player(script);
  World& world = session.world();
  Bot bot;
  std::vector<ScriptAction> botActions, due;
  int nextSecond = 1;
  long frame = 0;
  for (; frame < frames && !quitRequested(); ++frame) {
    double clock = frame * kFrameTime;
    if (record && clock + kDueSlack >= nextSecond) {
      ScriptAction c;
      c.kind = ScriptActionKind::Checksum;
      c.time = nextSecond;
      c.checksum = session.checksum();
      record << formatAction(c) << "\n";
      ++nextSecond;
    }
    botActions.clear();
    if (o.bot) bot.think(world, botActions);
    auto scripted = player.due(clock + kDueSlack);
    due.assign(scripted.begin(), scripted.end());
    due.insert(due.end(), botActions.begin(), botActions.end());
    for (const ScriptAction& a : due) {
      if (a.kind == ScriptActionKind::Checksum) {
        uint64_t now = session.checksum();
        if (now != a.checksum) {
          std::fprintf(stderr,
                       "runfire: %s: the run differs from the record at second %g (line %d): checksum %016" PRIx64
                       ", recorded %016" PRIx64 "\n",
                       script.fileName.c_str(), a.time, a.line, now, a.checksum);
          return 3;
        }
        continue;
      }
      session.apply(a);
      if (record) {
        ScriptAction r = a;
        r.time = clock;
        record << formatAction(r) << "\n";
      }
    }
    world.frame(kFrameTime);
  }
  if (o.report) std::cout << session.report(static_cast<uint64_t>(frame)).dump(2) << std::endl;
  return 0;
}

}  // namespace rf
