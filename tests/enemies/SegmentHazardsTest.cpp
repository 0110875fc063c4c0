// The game's ground segments carry every trap of this folder; the one a run
// places first (Cenario 15) carries none.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "platform/Component.h"
#include "platform/TypeInfo.h"
#include "platform/World.h"

namespace {

// Loads the game's segment templates without running a frame and searches their whole object trees
// for the hazards a run must offer. The first test counts how many of the eighteen ground segments
// carry each component type. The second takes the numbers of ground and flight segments from the
// scene file, then pools the types, tags and names found in them into one collection for each way
// of travelling. Both searches go down through the children, so a trap nested at any depth is
// found.
void typesIn(const rf::GameObject& o, std::set<std::string>& out) {
  for (const auto& c : o.components()) out.insert(c->type().name);
  for (const rf::GameObject* ch : o.children()) typesIn(*ch, out);
}

TEST(SegmentHazards, EveryTrapKindIsCarriedAndBombRobotsComeInSeveralSegments) {
  rf::World world;
  world.setAssetRoot(RUNFIRE_SOURCE_ASSETS);
  std::map<std::string, int> segmentsWith;
  for (int n = 1; n <= 18; ++n) {
    const std::string name = "Cenario " + std::to_string(n);
    rf::GameObject* t = world.loadTemplate(name);
    ASSERT_NE(t, nullptr) << world.lastError();
    std::set<std::string> types;
    typesIn(*t, types);
    // The set holds each type once, so a segment with three saws adds 1 to the count for "Saw",
    // not 3. A type not met before starts from 0.
    for (const std::string& type : types) ++segmentsWith[type];
    if (n == 15) {
      for (const char* trap : {"InstMonster", "Bomba", "MinaChao", "Explodir", "Despregar", "Saw",
                               "SpikeBall", "BolaFogoInclinada", "Planetas"})
        EXPECT_EQ(types.count(trap), 0u) << trap << " in the first segment";
      EXPECT_EQ(types.count("Monster"), 0u);
    }
  }
  for (const char* trap :
       {"Bomba", "MinaChao", "Explodir", "Despregar", "Saw", "SpikeBall", "BolaFogoInclinada", "Planetas"})
    EXPECT_GE(segmentsWith[trap], 1) << trap;
  // Counts segments and not spawners, so several spawners placed in one segment would not satisfy
  // it.
  EXPECT_GE(segmentsWith["InstMonster"], 3);
  // The robot itself comes from the spawner's template.
  rf::GameObject* robo = world.loadTemplate("Robo Bomba");
  ASSERT_NE(robo, nullptr) << world.lastError();
  std::set<std::string> types;
  typesIn(*robo, types);
  // The segments hold just the spawner, so the robot's component has to be looked for in its own
  // template.
  EXPECT_EQ(types.count("RobôBomba"), 1u);
}

// Every kind of hazard, enemy and pick-up comes in at least one of the
// segments Jogo streams, and there are enough of them to vary a long run.
TEST(SegmentHazards, JogosSegmentsHoldEveryKindOfHazardEnemyAndPickUp) {
  // The scene is read as plain JSON and not loaded into a world, since two numbers from it are all
  // that is needed.
  std::ifstream in(std::string(RUNFIRE_SOURCE_ASSETS) + "/scenes/Jogo.json");
  // The third argument lets parse errors throw, so a missing or broken scene fails the test at
  // once.
  const nlohmann::json scene = nlohmann::json::parse(in, nullptr, true, /*ignore_comments=*/true);
  // Both stay 0 if no SpawnCenario component is found, and the minimum counts below then fail.
  int ground = 0, flying = 0;
  // A std::function and not auto, because the lambda has to call itself by name.
  std::function<void(const nlohmann::json&)> find = [&](const nlohmann::json& o) {
    // The empty array as default lets objects without components or children pass through.
    for (const nlohmann::json& c : o.value("components", nlohmann::json::array()))
      if (c.value("type", "") == "SpawnCenario") ground = c["Cenario"], flying = c["CenarioNave"];
    for (const nlohmann::json& ch : o.value("children", nlohmann::json::array())) find(ch);
  };
  for (const nlohmann::json& o : scene["objects"]) find(o);
  EXPECT_GE(ground, 12);
  EXPECT_GE(flying, 6);

  struct Part {
    std::set<std::string> types;
    std::set<std::string> tags, names;
  };
  std::function<void(const rf::GameObject&, Part&)> walk = [&](const rf::GameObject& o, Part& p) {
    for (const auto& c : o.components()) p.types.insert(c->type().name);
    p.tags.insert(o.tag());
    p.names.insert(o.name());
    for (const rf::GameObject* ch : o.children()) walk(*ch, p);
  };
  rf::World world;
  world.setAssetRoot(RUNFIRE_SOURCE_ASSETS);
  // Each kind has to turn up somewhere in its pool, not in each segment. The pools are kept apart
  // so that coins met in flight cannot stand in for coins missing on foot.
  Part onFoot, inFlight;
  // Numbering starts at 1 and follows the count in the scene, so raising that count without adding
  // the template fails here.
  for (int n = 1; n <= ground; ++n) {
    rf::GameObject* t = world.loadTemplate("Cenario " + std::to_string(n));
    ASSERT_NE(t, nullptr) << world.lastError();
    walk(*t, onFoot);
  }
  for (int n = 1; n <= flying; ++n) {
    rf::GameObject* t = world.loadTemplate("CenarioNave " + std::to_string(n));
    ASSERT_NE(t, nullptr) << world.lastError();
    walk(*t, inFlight);
  }
  struct Kind {
    const char* what;
    // A reference to one of the two pools above, which must be filled before the table is checked.
    const Part& in;
    std::function<bool(const Part&)> found;
  };
  // The inner lambda copies the pointer t. Capturing it by reference would leave it dangling once
  // the outer call has returned.
  auto type = [](const char* t) { return [t](const Part& p) { return p.types.count(t) > 0; }; };
  auto tag = [](const char* t) { return [t](const Part& p) { return p.tags.count(t) > 0; }; };
  const Kind kinds[] = {
      {"spikes", onFoot, tag("Espinhos")},
      {"ground mines", onFoot, type("MinaChao")},
      {"flying mines", inFlight, type("Mina")},
      {"bombs", onFoot, type("Bomba")},
      {"saws", onFoot, type("Saw")},
      {"monsters on foot", onFoot, type("Monster")},
      {"monsters in flight", inFlight, type("Monster")},
      {"bomb robots", onFoot, type("InstMonster")},
      {"missiles", inFlight, type("SpawnMissil")},
      {"meteors", inFlight, type("SpawnMeteoro")},
      {"flight activators", onFoot, [](const Part& p) { return p.names.count("ativaNave") > 0; }},
      {"hearts on foot", onFoot, tag("Hearth")},
      {"hearts in flight", inFlight, tag("Hearth")},
      {"coins on foot", onFoot, tag("Coins")},
      {"coins in flight", inFlight, tag("Coins")},
  };
  // EXPECT and not ASSERT, so one run lists all the missing kinds by name.
  for (const Kind& k : kinds) EXPECT_TRUE(k.found(k.in)) << k.what;
}

}  // namespace
