// The game's ground segments carry every trap of this folder; the one a run
// places first (Cenario 15) carries none.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "platform/Component.h"
#include "platform/TypeInfo.h"
#include "platform/World.h"

namespace {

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
  EXPECT_GE(segmentsWith["InstMonster"], 3);
  // The robot itself comes from the spawner's template.
  rf::GameObject* robo = world.loadTemplate("Robo Bomba");
  ASSERT_NE(robo, nullptr) << world.lastError();
  std::set<std::string> types;
  typesIn(*robo, types);
  EXPECT_EQ(types.count("RobôBomba"), 1u);
}

}  // namespace
