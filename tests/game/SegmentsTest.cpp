// The level's segments as data: played by the autopilot at the running
// speeds of levels 1 to 9, every ground segment comes and is passed; and the
// first minute of a run, as the runfire program plays it, teaches one kind
// of hazard at a time.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "game/Autopilot.h"
#include "level/SpawnCenario.h"
#include "platform/World.h"
#include "support/ProgramRun.h"

namespace fs = std::filesystem;

// Each run goes on until every ground template of the scene has come and the
// one that came last has been passed, which is when the next one comes.
TEST(GameSegments, EveryGroundSegmentCanBePassedAtSpeedsSixToNine) {
  for (float speed : {6.0f, 7.5f, 9.0f}) {
    for (uint64_t seed : {1u, 2u}) {
      fs::path data = fs::temp_directory_path() / ("runfire-segments-" + std::to_string(::getpid()));
      fs::remove_all(data);
      fs::create_directories(data);
      int templates = 0;
      int placedWhenAllCame = -1;  // the streamer's ground placements then
      gametest::AutopilotOptions o;
      o.seed = seed;
      o.speed = speed;
      o.board = false;  // on foot throughout, so every ground segment comes
      // Room for the opening, two passes of the random order and the boss fights between.
      o.seconds = 3000 / speed;
      o.until = [&](rf::World& world, const gametest::AutopilotRun& r) {
        const SpawnCenario* s = world.findObject("SpawnCenario")->getComponent<SpawnCenario>();
        templates = s->Cenario;
        const int placed = s->contadorAbertura + s->contador;
        if (placedWhenAllCame >= 0) return placed != placedWhenAllCame || r.deathTime >= 0;
        if (static_cast<int>(r.placed.size()) == templates) placedWhenAllCame = placed;
        return r.deathTime >= 0;
      };
      gametest::AutopilotRun play = gametest::playJogo(o, data.string());
      fs::remove_all(data);
      SCOPED_TRACE("speed " + std::to_string(speed) + ", seed " + std::to_string(seed));
      EXPECT_FALSE(play.dead) << "died at " << play.deathTime << " s";
      ASSERT_GT(templates, 0);
      for (int n = 1; n <= templates; ++n)
        EXPECT_TRUE(play.placed.count("Cenario " + std::to_string(n) + "(Clone)")) << "Cenario " << n;
      EXPECT_LT(play.seconds, o.seconds) << "the last one to come was not passed";
    }
  }
}

namespace {

// What can hurt or carry the runner, by the names segments give their parts.
const std::map<std::string, std::string> kKinds = {
    {"Espinhos", "spikes"},
    {"Espinho Sorte", "spikes"},
    {"Fogo", "fire"},
    {"Bloco Mortal", "deadly blocks"},
    {"Monstro", "monsters"},
    {"Monstro Parado", "monsters"},
    {"Monstro Voador", "monsters"},
    {"Abelha", "monsters"},
    {"Dragon", "monsters"},
    {"Spawn Abelhas", "monsters"},
    {"Spawn Abelhas Nave", "monsters"},
    {"Mina", "mines"},
    {"Mina Chao", "mines"},
    {"Bomba", "bombs"},
    {"Serra", "saws"},
    {"Robo Bomba Sorte", "bomb robots"},
    {"Spawn Missil", "missiles"},
    {"Spawn Meteoro", "meteors"},
    {"ativaNave", "flight"},
    {"Poco de Acido", "acid"},
    {"Bola de Espinhos", "spiked balls"},
    {"Peso Pendurado", "hanging weights"},
    {"Bola de Fogo Inclinada", "fireballs"},
    {"Planeta", "planets"},
};

struct Segment {
  std::string name;
  float x = 0;
  double firstSeen = 0;
  std::set<std::string> kinds;
};

}  // namespace

TEST(GameSegments, TheFirstMinuteStartsSafeAndBringsOneNewKindOfHazardPerSegment) {
  rftest::TestFolder folder("runfire-opening");
  for (const char* seed : {"1", "2"}) {
    SCOPED_TRACE(std::string("seed ") + seed);
    // The live segments every 3 s of the first minute, each with what its parts are.
    std::map<std::pair<std::string, int>, Segment> seen;
    for (int t = 3; t <= 60; t += 3) {
      const std::string data =
          (folder.path() / ("data-" + std::string(seed) + "-" + std::to_string(t))).string();
      rftest::Outcome run =
          rftest::runProgram(folder.path(), "--assets '" RUNFIRE_SOURCE_ASSETS "' --data-dir '" + data +
                                                "' --headless --scene Jogo --bot --seed " + seed +
                                                " --seconds " + std::to_string(t) + " --report-objects");
      ASSERT_EQ(run.exitCode, 0) << run.err;
      const nlohmann::json report = nlohmann::json::parse(run.out);
      ASSERT_FALSE(report["flags"]["Dead"].get<bool>()) << "the bot died before " << t << " s";
      std::map<std::string, Segment*> live;  // by the root's path
      for (const nlohmann::json& o : report["objectList"]) {
        const std::string path = o["path"];
        const size_t slash = path.find('/');
        const std::string root = path.substr(0, slash);
        if (root.rfind("Cenario", 0) != 0 || root.find("(Clone)") == std::string::npos) continue;
        if (slash == std::string::npos) {
          const float x = o["position"][0];
          Segment& s = seen[{root, static_cast<int>(x)}];
          if (s.name.empty()) s = {root, x, static_cast<double>(t), {}};
          live[root] = &s;
          continue;
        }
        // Parts come after their root in the list.
        auto it = live.find(root);
        if (it == live.end()) continue;
        for (size_t at = slash; at != std::string::npos;) {
          const size_t next = path.find('/', at + 1);
          auto kind = kKinds.find(path.substr(at + 1, next == std::string::npos ? next : next - at - 1));
          if (kind != kKinds.end()) it->second->kinds.insert(kind->second);
          at = next;
        }
      }
    }
    std::vector<Segment> order;
    for (auto& [key, s] : seen) order.push_back(s);
    std::sort(order.begin(), order.end(), [](const Segment& a, const Segment& b) {
      return a.firstSeen != b.firstSeen ? a.firstSeen < b.firstSeen : a.x < b.x;
    });
    ASSERT_GE(order.size(), 6u);
    EXPECT_EQ(order[0].name.rfind("Cenario ", 0), 0u) << "a run starts on foot";
    EXPECT_TRUE(order[0].kinds.empty()) << order[0].name << " holds " << *order[0].kinds.begin();
    std::set<std::string> known;
    for (const Segment& s : order) {
      std::vector<std::string> fresh;
      for (const std::string& k : s.kinds)
        if (known.insert(k).second) fresh.push_back(k);
      EXPECT_LE(fresh.size(), 1u) << s.name << " at " << s.firstSeen << " s brings " << fresh[0] << " and "
                                  << fresh[1];
    }
    // It does teach: spikes, monsters and the flight come within the minute.
    for (const char* k : {"spikes", "monsters", "fire", "flight"}) EXPECT_TRUE(known.count(k)) << k;
  }
}
