// The first robot (level 2) and the first dragon (level 4) of the level
// table, met by the bot in the whole game on a few seeds: the boss's arrival
// locks experience, the bot beats it, and the run goes on: experience counts
// again (the boss's own is enough for the next level) and segments stream.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bosses/BossDrag.h"
#include "bosses/InimigoRobo.h"
#include "game/Autopilot.h"
#include "level/SpawnCenario.h"
#include "platform/World.h"
#include "progress/ControlarGUI.h"
#include "support/ProgramRun.h"
#include "weapons/SpawnBulletController.h"

namespace {

struct FirstBoss {
  const char* name;
  int level;          // the level whose arrival brings it
  const int* beaten;  // the run value that counts the defeats of its kind
  int dragonsMet;     // BossDrag::enfrentados as it comes
};

// What the run showed of the fight with the boss that comes at `level`.
struct Fight {
  double levelAt = -1, start = -1, end = -1;  // game seconds
  int dragonsMet = -1;
  bool xpLockedAtStart = false;
  int beatenAtEnd = 0;
  bool xpLockedAtEnd = true, gunLockedAtEnd = true;
  int placedAtEnd = 0;
  // Until 20 s after the fight, or the next boss if it comes sooner:
  bool segmentAfter = false;  // a segment was placed
  int levelAfter = 0;
  bool done = false;  // nothing more to watch
};

// Changes at every placement: the streamer's positions in its queues (each
// wraps at its count, which is above 1 in the game).
int placements(rf::World& world) {
  rf::GameObject* o = world.findObject("SpawnCenario");
  const SpawnCenario* s = o ? o->getComponent<SpawnCenario>() : nullptr;
  return s ? s->contadorAbertura + s->contador + s->contadorAberturaNave + s->contadorNave : 0;
}

// Plays until each boss's fight is over and 20 s have passed after it or
// the next boss has come (at most 600 s), watching every frame.
std::vector<Fight> watchFights(const std::vector<FirstBoss>& bosses, uint64_t seed,
                               const std::filesystem::path& dataDir, gametest::AutopilotRun& run) {
  std::vector<Fight> fights(bosses.size());
  gametest::AutopilotOptions o;
  o.seed = seed;
  o.seconds = 600;
  o.until = [&](rf::World& world, const gametest::AutopilotRun& r) {
    bool watching = false;
    for (size_t i = 0; i < bosses.size(); ++i) {
      const FirstBoss& boss = bosses[i];
      Fight& f = fights[i];
      if (f.levelAt < 0 && ControlarGUI::nivel >= boss.level) f.levelAt = r.seconds;
      if (f.start < 0 && SpawnCenario::BossActive && ControlarGUI::nivel == boss.level) {
        f.start = r.seconds;
        f.dragonsMet = BossDrag::enfrentados;
        f.xpLockedAtStart = ControlarGUI::travarXp;
      }
      if (f.start >= 0 && f.end < 0 && !SpawnCenario::BossActive) {
        f.end = r.seconds;
        f.beatenAtEnd = *boss.beaten;
        f.xpLockedAtEnd = ControlarGUI::travarXp;
        f.gunLockedAtEnd = SpawnBulletController::travar;
        f.placedAtEnd = placements(world);
      }
      if (f.end < 0 || f.done) {
        watching = watching || !f.done;
        continue;
      }
      f.done = SpawnCenario::BossActive || r.seconds >= f.end + 20;
      if (SpawnCenario::BossActive) continue;
      f.segmentAfter = f.segmentAfter || placements(world) != f.placedAtEnd;
      f.levelAfter = ControlarGUI::nivel;
      watching = true;
    }
    return !watching || r.deathTime >= 0;
  };
  std::filesystem::create_directories(dataDir);
  run = gametest::playJogo(o, dataDir.string());
  return fights;
}

}  // namespace

TEST(GameBosses, TheBotBeatsTheFirstRobotAndTheFirstDragonAndTheRunGoesOnAfterEach) {
  const std::vector<FirstBoss> bosses = {{"robot", 2, &InimigoRobo::derrotados, 0},
                                         {"dragon", 4, &BossDrag::vencidos, 1}};
  rftest::TestFolder folder{"runfire-bosses"};
  for (uint64_t seed : {1u, 2u, 3u, 4u}) {
    gametest::AutopilotRun run;
    const std::vector<Fight> fights =
        watchFights(bosses, seed, folder.path() / ("data" + std::to_string(seed)), run);
    EXPECT_LT(run.deathTime, 0) << "seed " << seed << ": the bot died at " << run.deathTime << " s";
    EXPECT_FALSE(run.dead) << "seed " << seed;
    for (size_t i = 0; i < bosses.size(); ++i) {
      const FirstBoss& boss = bosses[i];
      const Fight& f = fights[i];
      SCOPED_TRACE("seed " + std::to_string(seed) + ", the first " + boss.name);
      EXPECT_GE(f.start, 0) << "it did not come in " << run.seconds << " s";
      if (f.start < 0) continue;
      EXPECT_EQ(f.start, f.levelAt) << "it comes with the level";
      EXPECT_EQ(f.dragonsMet, boss.dragonsMet);
      EXPECT_TRUE(f.xpLockedAtStart);
      EXPECT_GE(f.end, 0) << "the fight from " << f.start << " s was still on at " << run.seconds << " s";
      if (f.end < 0) continue;
      EXPECT_EQ(f.beatenAtEnd, 1);
      EXPECT_FALSE(f.xpLockedAtEnd);
      EXPECT_FALSE(f.gunLockedAtEnd);
      EXPECT_TRUE(f.segmentAfter) << "the segment stream restarted";
      EXPECT_GT(f.levelAfter, boss.level) << "its experience counted";
    }
  }
}
