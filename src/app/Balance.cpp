/*
 * Measures the game's balance by letting the bot play many games in child processes of this same
 * executable and summing up the JSON they print. runBalance plays one game per seed and writes
 * balance.json and levels.svg; runSegmentCheck plays single segments at fixed speeds, each try
 * being the work of runSegmentTry. Both fill a list of Jobs, hand it to runAll and then read the
 * output files back by job index, so the list must be built and read in the same order. The
 * scratch folder may go only after that reading.
 */
#include "app/Balance.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/Bot.h"
#include "app/RunLoop.h"
#include "app/Session.h"
#include "level/SpawnCenario.h"
#include "platform/Animator.h"
#include "platform/Collider.h"
#include "platform/DrawList.h"
#include "platform/Drawing.h"
#include "platform/Input.h"
#include "platform/World.h"
#include "run/HitRecord.h"
#include "run/NaveController.h"
#include "run/PlayerController.h"

extern char** environ;

namespace rf {

namespace fs = std::filesystem;

namespace {

// The children must be the same build as the parent, so the path comes from the kernel's link to
// the running executable.
std::string self() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("runfire") : p.string();
}

// One child to start. args leaves out the program name, which runAll puts in front.
struct Job {
  std::vector<std::string> args;
  std::string out;  // the child's stdout goes here
};

// Runs every job, `jobs` at a time; returns each child's exit code (-1: it did not exit normally).
std::vector<int> runAll(const std::vector<Job>& list, unsigned jobs) {
  // Starting at -1 makes a child that could not be spawned look the same as one that was killed.
  std::vector<int> codes(list.size(), -1);
  // From process id to index in the list: children end in any order, but codes must follow the
  // list.
  std::map<pid_t, size_t> running;
  const std::string exe = self();
  size_t next = 0;
  // Each round fills the free slots and then waits for one child to end. With 10 entries and jobs
  // at 4, four start at once and the fifth starts after the first of them is reaped. jobs must be
  // at least 1, or nothing would start and the loop would not end.
  while (next < list.size() || !running.empty()) {
    while (next < list.size() && running.size() < jobs) {
      const Job& j = list[next];
      // The pointers lead into exe and j.args, which must outlive the posix_spawn call; the null
      // pointer marks the end of the list.
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(exe.c_str()));
      for (const std::string& a : j.args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      posix_spawn_file_actions_t fa;
      posix_spawn_file_actions_init(&fa);
      posix_spawn_file_actions_addopen(&fa, 1, j.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      // The children's messages are dropped so that they don't break up the table the parent
      // prints.
      posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
      pid_t pid = 0;
      const int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ);
      posix_spawn_file_actions_destroy(&fa);
      if (rc == 0) running[pid] = next;
      ++next;
    }
    // Empty here means that the spawns of this round failed, so there is no child to wait for.
    if (running.empty()) continue;
    int status = 0;
    const pid_t done = waitpid(-1, &status, 0);
    if (done <= 0) break;
    auto it = running.find(done);
    // waitpid(-1) reaps any child of the process, so one that was not started here is passed over.
    if (it == running.end()) continue;
    codes[it->second] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    running.erase(it);
  }
  return codes;
}

// hardware_concurrency() may return 0 when the number is unknown, and runAll needs at least 1.
unsigned cores() { return std::max(1u, std::thread::hardware_concurrency()); }

// The arguments every child shares: data, settings and the bot.
std::vector<std::string> common(const Options& o) {
  std::vector<std::string> a = {"--headless", "--scene", "Jogo"};
  if (!o.assets.empty()) a.insert(a.end(), {"--assets", o.assets});
  a.insert(a.end(), {"--bot", o.botSkill});
  // The player watches the revive video it asks for, unless told otherwise.
  if (o.videoFails)
    a.insert(a.end(), {"--video", "Failed"});
  else
    a.insert(a.end(), {"--video", o.video ? toString(*o.video) : "Finished"});
  if (o.botReaction) a.insert(a.end(), {"--bot-reaction", std::to_string(*o.botReaction)});
  if (o.botMistakes) a.insert(a.end(), {"--bot-mistakes", std::to_string(*o.botMistakes)});
  return a;
}

// Interpolates linearly between the two nearest sorted values; v is a copy because it gets sorted.
// For {10, 20, 40, 80} and q 0.25, at is 0.75, lo is 0 and hi is 1, which gives 10 + 10 * 0.75 =
// 17.5. An empty list gives 0.
double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const double at = q * static_cast<double>(v.size() - 1);
  const size_t lo = static_cast<size_t>(std::floor(at)), hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (at - static_cast<double>(lo));
}

// Joins the entries into one table cell, with "?" for a missing text. An entry with time 42.4,
// mode "foot", segment "Cenario 3" and no cause reads "42s ? (foot, Cenario 3)".
std::string losses(const nlohmann::json& list) {
  std::string s;
  for (const auto& l : list) {
    if (!s.empty()) s += "; ";
    char t[32];
    std::snprintf(t, sizeof t, "%.0fs ", l.value("time", 0.0));
    s += t + l.value("cause", std::string("?")) + " (" + l.value("mode", std::string("?")) + ", " +
         l.value("segment", std::string("?")) + ")";
  }
  return s.empty() ? "-" : s;
}

// Level against minutes, one step line per seed.
std::string chart(const std::vector<nlohmann::json>& runs, double seconds, const std::string& title) {
  int top = 1;
  for (const auto& r : runs) top = std::max(top, r.value("level", 1));
  const double w = 640, h = 320, left = 48, bottom = 36, right = 16, upper = 28;
  // The lower bound keeps X from dividing by zero when the runs last 0 seconds.
  const double minutes = std::max(seconds / 60, 1e-9);
  // The plot is 640 - 48 - 16 = 576 wide, so in a chart of 600 s the time 300 s falls at 48 + 576
  // / 2 = 336.
  auto X = [&](double s) { return left + (w - left - right) * (s / 60) / minutes; };
  // SVG's y grows downwards, so level 1 lies at the bottom, 320 - 36 = 284, and level top + 1 at
  // the upper edge, 28. With top at 4, level 3 is at 284 - 256 * 2 / 4 = 156.
  auto Y = [&](double level) {
    return h - bottom - (h - bottom - upper) * (level - 1) / std::max(1, top - 1 + 1);
  };
  std::ostringstream svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h
      << "\" font-family=\"sans-serif\" font-size=\"11\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
      << "<text x=\"" << left << "\" y=\"18\" font-size=\"13\">" << title << "</text>\n";
  for (int l = 1; l <= top + 1; ++l)
    svg << "<line x1=\"" << left << "\" x2=\"" << w - right << "\" y1=\"" << Y(l) << "\" y2=\"" << Y(l)
        << "\" stroke=\"#ddd\"/><text x=\"" << left - 6 << "\" y=\"" << Y(l) + 4 << "\" text-anchor=\"end\">"
        << l << "</text>\n";
  const int step = minutes > 20 ? 5 : minutes > 8 ? 2 : 1;
  for (int m = 0; m <= static_cast<int>(minutes); m += step)
    svg << "<text x=\"" << X(m * 60) << "\" y=\"" << h - bottom + 16 << "\" text-anchor=\"middle\">" << m
        << "</text>\n";
  svg << "<text x=\"" << (left + w - right) / 2 << "\" y=\"" << h - 6
      << "\" text-anchor=\"middle\">minutes</text>\n"
      << "<text x=\"12\" y=\"" << (upper + h - bottom) / 2 << "\" transform=\"rotate(-90 12 "
      << (upper + h - bottom) / 2 << ")\" text-anchor=\"middle\">level</text>\n";
  for (const auto& r : runs) {
    double end = seconds;
    // A run that ended in a death is drawn up to its last death, the others up to the full time.
    if (r.value("over", false) && !r["deaths"].empty()) end = r["deaths"].back().value("time", seconds);
    std::ostringstream pts;
    int level = 1;
    double at = 0;
    pts << X(0) << "," << Y(1);
    for (const auto& t : r["levelTimes"]) {
      at = t.get<double>();
      // Two points make one step: along to the time at the old level, then straight up to the new
      // one.
      pts << " " << X(at) << "," << Y(level) << " " << X(at) << "," << Y(level + 1);
      ++level;
    }
    pts << " " << X(end) << "," << Y(level);
    svg << "<polyline fill=\"none\" stroke=\"" << (r.value("over", false) ? "#d9534f" : "#2a6fdb")
        << "\" stroke-opacity=\"0.35\" stroke-width=\"1.5\" points=\"" << pts.str() << "\"/>\n";
  }
  svg << "</svg>\n";
  return svg.str();
}

}  // namespace

// Returns 1 when the scratch folder can't be made or at least one seed failed, otherwise 0. Failed
// seeds are counted but left out of the statistics, the chart and the list of runs.
int runBalance(const Options& o) {
  const double seconds = o.seconds ? *o.seconds : 600;
  const fs::path out = o.out.empty() ? fs::path("balance") : fs::path(o.out);
  std::error_code ec;
  fs::create_directories(out, ec);
  // The process id keeps two checks running at the same time out of each other's files.
  const fs::path scratch = fs::temp_directory_path() / ("runfire-balance-" + std::to_string(::getpid()));
  fs::create_directories(scratch, ec);
  if (ec) {
    std::fprintf(stderr, "runfire: cannot make the folder %s\n", scratch.string().c_str());
    return 1;
  }
  std::vector<Job> jobs;
  // Both ends are included. Job i belongs to seed seedFrom + i, which the reading loop below
  // relies on.
  for (uint64_t s = o.seedFrom; s <= o.seedTo; ++s) {
    Job j;
    j.args = common(o);
    const std::string tag = std::to_string(s);
    // Each seed gets a data folder of its own, so that children running side by side don't share
    // saved state.
    j.args.insert(j.args.end(), {"--seed", tag, "--seconds", std::to_string(seconds), "--report-bot",
                                 "--data-dir", (scratch / ("data" + tag)).string()});
    j.out = (scratch / (tag + ".json")).string();
    jobs.push_back(std::move(j));
  }
  const auto t0 = std::chrono::steady_clock::now();
  const std::vector<int> codes = runAll(jobs, o.jobs > 0 ? static_cast<unsigned>(o.jobs) : cores());
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

  std::vector<nlohmann::json> runs;
  nlohmann::json all = nlohmann::json::array();
  std::vector<double> dist, level, coins, xp;
  std::map<std::string, int> bySegment, byCause;
  std::map<int, int> reached;
  int failed = 0;
  std::printf("%-5s %9s %5s %6s %7s %7s %13s %13s  %s\n", "seed", "distance", "level", "coins", "xp",
              "flights", "dragons m/b", "robots m/b", "deaths and ships lost (time cause (mode, segment))");
  for (size_t i = 0; i < jobs.size(); ++i) {
    const uint64_t seed = o.seedFrom + i;
    nlohmann::json rep;
    std::ifstream in(jobs[i].out);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, an empty or cut-off report gives a discarded value, which the
    // next test catches, instead of ending the whole check.
    rep = nlohmann::json::parse(text.str(), nullptr, false);
    if (codes[i] != 0 || rep.is_discarded() || !rep.contains("run")) {
      std::printf("%-5llu failed (exit code %d)\n", static_cast<unsigned long long>(seed), codes[i]);
      ++failed;
      continue;
    }
    nlohmann::json run = rep["run"];
    // A run that ends dead ended at its last death; one revived goes on.
    run["over"] = rep.contains("flags") && rep["flags"].value("Dead", false);
    const auto& b = run["bosses"];
    std::printf("%-5llu %9.0f %5d %6d %7.0f %7d %6d/%-6d %6d/%-6d  %s | %s\n",
                static_cast<unsigned long long>(seed), run.value("distance", 0.0), run.value("level", 1),
                run.value("coins", 0), run.value("experience", 0.0), run.value("flights", 0),
                b.value("dragonsMet", 0), b.value("dragonsBeaten", 0), b.value("robotsMet", 0),
                b.value("robotsBeaten", 0), losses(run["deaths"]).c_str(), losses(run["shipsLost"]).c_str());
    dist.push_back(run.value("distance", 0.0));
    level.push_back(run.value("level", 1));
    coins.push_back(run.value("coins", 0));
    xp.push_back(run.value("experience", 0.0));
    // Counts a run for each level up to its last: one that ended at level 3 adds to 1, 2 and 3.
    // reached[l] is thus the number of runs that got at least to l.
    for (int l = 1; l <= run.value("level", 1); ++l) ++reached[l];
    // A list the report lacks was made null by the lookups above, and a null value iterates as
    // empty.
    for (const char* list : {"deaths", "shipsLost"})
      for (const auto& d : run[list]) {
        ++bySegment[d.value("segment", std::string("none"))];
        ++byCause[d.value("cause", std::string("unknown")) + " (" + d.value("mode", std::string("")) + ")"];
      }
    nlohmann::json entry = {{"seed", seed}, {"run", run}};
    if (rep.contains("bot")) entry["bot"] = rep["bot"];
    all.push_back(entry);
    runs.push_back(run);
  }
  fs::remove_all(scratch, ec);

  auto stats = [](const std::vector<double>& v) {
    return nlohmann::json{{"q1", quantile(v, 0.25)}, {"median", quantile(v, 0.5)}, {"q3", quantile(v, 0.75)}};
  };
  nlohmann::json summary = {{"seeds", runs.size()},  {"failed", failed},        {"seconds", seconds},
                            {"wallSeconds", wall},   {"distance", stats(dist)}, {"level", stats(level)},
                            {"coins", stats(coins)}, {"experience", stats(xp)}};
  // Starts as an object so that it is written as {} rather than null when no run succeeded. If 15
  // of 20 runs reached level 3, its share is 0.75.
  nlohmann::json share = nlohmann::json::object();
  for (auto& [l, n] : reached)
    share[std::to_string(l)] = runs.empty() ? 0.0 : double(n) / double(runs.size());
  summary["levelShare"] = share;
  std::vector<std::pair<std::string, int>> deadly(bySegment.begin(), bySegment.end());
  // The map hands its entries over in name order, and the stable sort keeps that order among equal
  // counts, so the ten that remain don't vary between identical checks.
  std::stable_sort(deadly.begin(), deadly.end(), [](auto& a, auto& b) { return a.second > b.second; });
  if (deadly.size() > 10) deadly.resize(10);
  summary["deadliestSegments"] = nlohmann::json::array();
  for (auto& [s, n] : deadly) summary["deadliestSegments"].push_back({{"segment", s}, {"losses", n}});
  summary["causes"] = byCause;

  std::printf("\n%zu seeds (%d failed), %.0f s each, %.1f s of wall time\n", runs.size(), failed, seconds,
              wall);
  for (const char* k : {"distance", "level", "coins", "experience"})
    std::printf("%-11s q1 %9.1f  median %9.1f  q3 %9.1f\n", k, summary[k]["q1"].get<double>(),
                summary[k]["median"].get<double>(), summary[k]["q3"].get<double>());
  std::printf("seeds reaching level:");
  for (auto& [l, n] : reached) std::printf("  %d: %.0f%%", l, runs.empty() ? 0.0 : 100.0 * n / runs.size());
  std::printf("\ndeadliest segments (deaths and ships lost):");
  for (auto& [s, n] : deadly) std::printf("  %s %d", s.c_str(), n);
  std::printf("\n");

  const nlohmann::json doc = {{"bot", o.botSkill}, {"summary", summary}, {"runs", all}};
  // The stream is a temporary, so the file is flushed and closed at the end of the statement,
  // before its path is printed.
  std::ofstream(out / "balance.json") << doc.dump(2) << "\n";
  std::ofstream(out / "levels.svg") << chart(runs, seconds,
                                             "Level reached over time, " + std::to_string(runs.size()) +
                                                 " seeds, bot " + o.botSkill +
                                                 " (red: the run ended in a death)");
  std::printf("wrote %s and %s\n", (out / "balance.json").string().c_str(),
              (out / "levels.svg").string().c_str());
  return failed ? 1 : 0;
}

}  // namespace rf

namespace rf {

namespace {

// rfind with position 0 tests for the prefix alone. The trailing space belongs to the template
// names.
bool flyingSegment(const std::string& name) { return name.rfind("CenarioNave ", 0) == 0; }

// The templates the streamer numbers: "Cenario 1" .., then "CenarioNave 1" ...
std::vector<std::string> segmentNames(const std::string& assetRoot) {
  std::vector<std::string> names;
  for (const char* stem : {"Cenario ", "CenarioNave "})
    for (int n = 1;; ++n) {
      std::error_code ec;
      const std::string name = stem + std::to_string(n);
      // The first missing number ends the series: with files 1, 2 and 4 present, 4 is not listed.
      if (!fs::exists(fs::path(assetRoot) / "resources" / (name + ".json"), ec)) break;
      names.push_back(name);
    }
  return names;
}

// The right edge of a segment copy: its root's end area (tag "Fim").
float segmentEnd(const GameObject& root) {
  const Vec3 p = root.transform().position();
  const Vec3 s = root.transform().lossyScale();
  if (auto* c = static_cast<BoxCollider*>(root.getComponent(typeOf<BoxCollider>())))
    return p.x + (c->offset().x + c->size().x / 2) * s.x;
  return p.x;
}

}  // namespace

// Plays one segment once and prints one JSON line. A death still returns 0, as the try itself ran;
// 1 and an "error" entry mean that it could not be carried out, and runSegmentCheck tells the two
// apart by that entry.
int runSegmentTry(const Options& o) {
  input().setScreenSize(static_cast<int>(UiCanvas::kReferenceWidth),
                        static_cast<int>(UiCanvas::kReferenceHeight));
  const uint64_t seed = o.seed ? *o.seed : 1;
  const std::string name = o.segmentTry;
  const bool flying = flyingSegment(name);
  // Turns the number at the end of the name into an index from 0: "CenarioNave 12" gives 11. Text
  // that is no number gives -1, which the range test below refuses.
  const int k = std::atoi(name.substr(name.rfind(' ') + 1).c_str()) - 1;
  nlohmann::json line = {{"segment", name}, {"speed", o.holdSpeed}, {"seed", seed}, {"passed", false}};
  auto finish = [&](const std::string& why) {
    if (!why.empty()) line["error"] = why;
    std::printf("%s\n", line.dump().c_str());
    return why.empty() ? 0 : 1;
  };
  Session session(o);
  std::string error;
  if (!session.start("Jogo", seed, error)) return finish(error);
  World& world = session.world();
  if (DrawSystem* ds = world.system<DrawSystem>()) ds->setBuildsItems(false);
  auto* sc = world.findComponent<SpawnCenario>();
  // The conditional yields a temporary whose life the reference extends, so ground is a copy of
  // the list and can be formed before sc is tested for null.
  const std::vector<Ref<GameObject>>& ground = sc ? sc->escolhido.cenario : std::vector<Ref<GameObject>>{};
  if (!sc || k < 0 || k >= (flying ? sc->CenarioNave : sc->Cenario)) return finish("no segment " + name);
  // Alone: no opening order before it either.
  sc->abertura.clear();
  sc->aberturaNave.clear();
  if (flying) {
    // Boarded at a ground segment that carries a flight activator.
    int board = -1;
    for (size_t i = 0; i < ground.size() && board < 0; ++i)
      if (ground[i] && ground[i]->findChild("ativaNave")) board = static_cast<int>(i);
    if (board < 0) return finish("no ground segment has a flight activator (\"ativaNave\") to board at");
    // Whatever position is drawn, the ground choice is the boarding segment and the flight choice
    // the one under test. For "CenarioNave 2" with the first activator at ground index 4, chave
    // holds only 4 and chaveNave only 1.
    std::fill(sc->chave.begin(), sc->chave.end(), board);
    std::fill(sc->chaveNave.begin(), sc->chaveNave.end(), k);
  } else {
    std::fill(sc->chave.begin(), sc->chave.end(), k);
  }
  BotOptions bo = botOptions(o, seed);
  bo.board = flying;
  Bot bot(bo);
  std::vector<ScriptAction> actions;
  GameObject* player = world.findObject("Player");
  auto* anim = player ? static_cast<Animator*>(player->getComponent(typeOf<Animator>())) : nullptr;
  if (!anim) return finish("no Player with an animator in Jogo");
  // Both counters are static, so a loss or a hit shows as a change from the value held before the
  // first frame.
  const int lost0 = NaveController::perdas;
  const long hits0 = HitRecord::last.count;
  const std::string copy = name + "(Clone)";
  Ref<GameObject> first;
  float start = 0, end = 0;
  // The limit counts game frames, not wall time: 90 seconds by default, which is 5400 frames.
  for (long f = 0; f < static_cast<long>(o.seconds ? *o.seconds * 60 : 90 * 60); ++f) {
    // Set again before each frame, so a change made to the speed during one frame doesn't carry
    // over to the next. It is left alone while inicio is set or the player is dead.
    if (!PlayerController::inicio && !anim->getBool("Dead")) PlayerController::SpeedGlobal = o.holdSpeed;
    actions.clear();
    bot.think(world, actions);
    for (const ScriptAction& a : actions) session.apply(a);
    world.frame(RunLoop::kFrameTime);
    if (!first)
      for (GameObject* r : world.objectsWithTag("Fim"))
        if (!r->parent() && r->name() == copy) {
          // Only the first copy found is measured, and only once, so start and end hold as long as
          // that copy stays where it is.
          first.reset(r);
          start = r->transform().position().x;
          end = segmentEnd(*r);
          break;
        }
    const float x = player->transform().position().x;
    // In a flight try, losing the ship already ends it, even if the player is still alive.
    const bool dead = anim->getBool("Dead") || (flying && NaveController::perdas != lost0);
    if (dead) {
      line["cause"] = HitRecord::last.count != hits0 ? HitRecord::last.what : "unknown";
      // -1 marks a death before the segment appeared, which the table shows as "before it".
      line["at"] = first ? x - start : -1.0f;
      line["mode"] = HitRecord::last.ship ? "flight" : "foot";
      return finish("");
    }
    // Tested after the death check, so dying in the frame that crosses the line counts as a loss.
    // A segment ending at 140 is passed once x is beyond 140.5.
    if (first && x > end + 0.5f) {
      line["passed"] = true;
      return finish("");
    }
  }
  // Running out of frames is a try not passed rather than an error, so finish gets no reason.
  line["cause"] = first ? "time ran out" : "the segment never came";
  return finish("");
}

// Returns 2 for an unknown segment name, before a child is started, kExitTooHard when at least one
// pair of segment and speed is too hard, and otherwise 0.
int runSegmentCheck(const Options& o) {
  World scratch;
  if (!o.assets.empty()) scratch.setAssetRoot(o.assets);
  std::vector<std::string> names = segmentNames(scratch.assetRoot());
  if (!o.segments.empty()) {
    for (const std::string& s : o.segments)
      if (std::find(names.begin(), names.end(), s) == names.end()) {
        std::fprintf(stderr, "runfire: --segment: no segment '%s' in %s/resources\n", s.c_str(),
                     scratch.assetRoot().c_str());
        return 2;
      }
    names = o.segments;
  }
  const std::vector<float> speeds = o.speeds.empty() ? std::vector<float>{6, 7, 8, 9} : o.speeds;
  const int tries = o.tries > 0 ? o.tries : 10;
  const fs::path scratchDir = fs::temp_directory_path() / ("runfire-segments-" + std::to_string(::getpid()));
  std::error_code ec;
  fs::create_directories(scratchDir, ec);
  std::vector<Job> jobs;
  for (const std::string& n : names)
    for (float v : speeds)
      for (int t = 0; t < tries; ++t) {
        Job j;
        const std::string tag = std::to_string(jobs.size());
        // Seeds run from 1 to tries for each pair, so segments and speeds are compared over the
        // same seeds.
        j.args = {"--segment-try", n,
                  "--speed",       std::to_string(v),
                  "--seed",        std::to_string(t + 1),
                  "--bot",         "strong",
                  "--data-dir",    (scratchDir / ("data" + tag)).string()};
        if (!o.assets.empty()) j.args.insert(j.args.end(), {"--assets", o.assets});
        j.out = (scratchDir / (tag + ".json")).string();
        jobs.push_back(std::move(j));
      }
  // The exit codes are not needed: a child that crashed before printing leaves an empty file,
  // which is reported below as a try that failed to run.
  runAll(jobs, o.jobs > 0 ? static_cast<unsigned>(o.jobs) : cores());
  int tooHard = 0;
  size_t i = 0;
  std::printf("%-16s %5s %7s  %s\n", "segment", "speed", "passed",
              "deaths (cause at units into the segment)");
  for (const std::string& n : names)
    for (float v : speeds) {
      int passed = 0;
      std::string deaths;
      // i runs on across the pairs in the order the jobs were added. With 4 speeds and 10 tries,
      // the fourth try at the third speed of the second segment is job 40 + 20 + 3 = 63.
      for (int t = 0; t < tries; ++t, ++i) {
        std::ifstream in(jobs[i].out);
        std::string text;
        std::getline(in, text);
        const nlohmann::json r = nlohmann::json::parse(text, nullptr, false);
        if (r.is_discarded() || r.contains("error")) {
          deaths += " [try " + std::to_string(t + 1) + " failed to run" +
                    (r.is_discarded() ? std::string() : ": " + r["error"].get<std::string>()) + "]";
          continue;
        }
        if (r.value("passed", false)) {
          ++passed;
          continue;
        }
        char at[40];
        const double x = r.value("at", -1.0);
        if (x < 0)
          std::snprintf(at, sizeof at, " before it");
        else
          std::snprintf(at, sizeof at, " at %.1f", x);
        deaths += " " + r.value("cause", std::string("?")) + at + ";";
      }
      // Half or fewer passed is too hard: of 10 tries, 5 passes are too few and 6 are enough. A
      // try that failed to run counts as not passed.
      const bool hard = passed * 2 <= tries;
      tooHard += hard;
      std::printf("%-16s %5.1f %3d/%-3d  %s%s\n", n.c_str(), v, passed, tries, hard ? "TOO HARD:" : "",
                  deaths.c_str());
    }
  fs::remove_all(scratchDir, ec);
  std::printf("%d segment and speed pairs too hard of %zu\n", tooHard, names.size() * speeds.size());
  return tooHard ? kExitTooHard : 0;
}

}  // namespace rf
