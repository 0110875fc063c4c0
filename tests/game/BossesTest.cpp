// The first robot (level 2) and the first dragon (level 4) of the level
// table, met by the bot in the whole game on a few seeds: the boss's arrival
// locks experience, the bot beats it, and the run goes on: experience counts
// again (the boss's own is enough for the next level) and segments stream.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
  // Until 20 s after the fight, or the next boss if it comes sooner:
  bool segmentAfter = false;  // a segment was placed
  int levelAfter = 0;
};

// The segments placed so far move the streamer's positions in its queues.
int placements(rf::World& world) {
  rf::GameObject* o = world.findObject("SpawnCenario");
  const SpawnCenario* s = o ? o->getComponent<SpawnCenario>() : nullptr;
  return s ? s->contadorAbertura + s->contador + s->contadorAberturaNave + s->contadorNave : 0;
}

// Plays until 20 s after the fight with the boss of `boss.level`, or until
// the next boss comes (at most 600 s), watching every frame.
Fight watchFight(const FirstBoss& boss, uint64_t seed, const std::filesystem::path& dataDir,
                 gametest::AutopilotRun& run) {
  Fight f;
  int placedAtEnd = 0;
  gametest::AutopilotOptions o;
  o.seed = seed;
  o.seconds = 600;
  o.until = [&](rf::World& world, const gametest::AutopilotRun& r) {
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
      placedAtEnd = placements(world);
    }
    if (f.end < 0) return r.deathTime >= 0;
    if (SpawnCenario::BossActive) return true;
    f.segmentAfter = f.segmentAfter || placements(world) != placedAtEnd;
    f.levelAfter = ControlarGUI::nivel;
    return r.seconds >= f.end + 20 || r.deathTime >= 0;
  };
  std::filesystem::create_directories(dataDir);
  run = gametest::playJogo(o, dataDir.string());
  return f;
}

void beatsTheFirst(const FirstBoss& boss, const char* prefix) {
  rftest::TestFolder folder{prefix};
  for (uint64_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    gametest::AutopilotRun run;
    const Fight f = watchFight(boss, seed, folder.path() / ("data" + std::to_string(seed)), run);
    EXPECT_LT(run.deathTime, 0) << "the bot died at " << run.deathTime << " s";
    ASSERT_GE(f.start, 0) << "no boss in " << run.seconds << " s";
    EXPECT_EQ(f.start, f.levelAt) << "the boss comes with the level";
    EXPECT_EQ(f.dragonsMet, boss.dragonsMet);
    EXPECT_TRUE(f.xpLockedAtStart);
    ASSERT_GE(f.end, 0) << "the fight from " << f.start << " s was still on at " << run.seconds << " s";
    EXPECT_EQ(f.beatenAtEnd, 1);
    EXPECT_FALSE(f.xpLockedAtEnd);
    EXPECT_FALSE(f.gunLockedAtEnd);
    EXPECT_TRUE(f.segmentAfter) << "the segment stream restarted";
    EXPECT_GT(f.levelAfter, boss.level) << "its experience counted";
    EXPECT_FALSE(run.dead);
  }
}

TEST(GameRoboBoss, TheBotBeatsTheFirstRobotAndTheRunGoesOn) {
  beatsTheFirst({2, &InimigoRobo::derrotados, 0}, "runfire-robo");
}

TEST(GameDragon, TheBotBeatsTheFirstDragonAndTheRunGoesOn) {
  beatsTheFirst({4, &BossDrag::vencidos, 1}, "runfire-dragon");
}

}  // namespace
