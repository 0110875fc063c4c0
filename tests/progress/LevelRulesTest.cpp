// The rules of experience and levels, and the game's level table read by them.

#include "progress/LevelRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Kind = LevelBoss::Kind;

LevelTable parsed(const char* text) {
  LevelTable t;
  std::string error;
  EXPECT_TRUE(parseLevelTable(text, "t.json", t, error)) << error;
  return t;
}

// boss: 'r' robot, 'd' dragon, 0 none.
void expectBoss(const LevelTable& t, int level, char boss, int copy, int at) {
  SCOPED_TRACE(level);
  const LevelBoss* b = LevelRules::bossAt(t, level);
  ASSERT_EQ(b != nullptr, boss != 0);
  if (!b) return;
  EXPECT_EQ(b->kind, boss == 'r' ? Kind::Robot : Kind::Dragon);
  EXPECT_EQ(b->copy, copy);
  EXPECT_EQ(b->at, at);
}

TEST(LevelRules, AThousandPointsMakeALevelAndTheRestIsDividedByTheOldLevelUnlessLocked) {
  struct Case {
    float xp;
    int level;
    bool locked;
    float xpAfter;
    bool levelUp;
  };
  const Case cases[] = {
      {999, 1, false, 999, false},        {1000, 1, false, 0, true},    {1000.5f, 1, false, 0.5f, true},
      {1500, 3, false, 500.0f / 3, true}, {3000, 2, false, 1000, true},  // the next frame makes the next level
      {1000, 4, false, 0, true},          {0, 5, false, 0, false},      {800, 2, true, 0, false},
      {2500, 2, true, 0, false},  // a boss fight throws it all away
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.xp << " at level " << c.level << (c.locked ? ", locked" : ""));
    LevelRules::Experience e = LevelRules::gainExperience(c.xp, c.level, c.locked);
    EXPECT_FLOAT_EQ(e.xp, c.xpAfter);
    EXPECT_EQ(e.levelUp, c.levelUp);
  }
  EXPECT_EQ(LevelRules::shownExperience(640), 640);
  EXPECT_EQ(LevelRules::shownExperience(4000), 1000);
}

TEST(LevelRules, TheSpeedRampsUpByTheFrameTimeNeverDownAndNotWhileDead) {
  EXPECT_FLOAT_EQ(LevelRules::rampSpeed(6, 6.5f, 0.25f, false), 6.25f);
  EXPECT_FLOAT_EQ(LevelRules::rampSpeed(6.4f, 6.5f, 0.25f, false), 6.65f);  // passes it by less than a frame
  EXPECT_EQ(LevelRules::rampSpeed(8, 6.5f, 0.25f, false), 8);
  EXPECT_EQ(LevelRules::rampSpeed(6, 0, 0.25f, false), 6);  // no target
  EXPECT_EQ(LevelRules::rampSpeed(0, 9, 0.25f, true), 0);
}

// The game's schedule: the speeds from 6 to 9, the bosses of levels 2 to 17,
// then a robot at every even level and a dragon at every odd one.
TEST(LevelRules, TheGamesTableGivesEachLevelItsSpeedAndBoss) {
  LevelTable table;
  std::string error;
  ASSERT_TRUE(readLevelTable(levelTablePath(RUNFIRE_SOURCE_ASSETS), table, error)) << error;
  struct Row {
    int level;
    float target, revive;
    char boss;
    int copy, at;
  };
  const Row rows[] = {
      {1, 0, 6, 0, 0, 0},     {2, 0, 6, 'r', 0, 0},  {3, 6.5f, 6.5f, 0, 0, 0},  {4, 6.5f, 6.5f, 'd', 0, 0},
      {5, 7, 7, 0, 0, 0},     {6, 7, 7, 'r', 1, 0},  {7, 7.5f, 7.5f, 0, 0, 0},  {8, 7.5f, 7.5f, 'd', 1, 1},
      {9, 8, 8, 0, 0, 0},     {10, 8, 8, 'r', 2, 0}, {11, 8.5f, 8.5f, 0, 0, 0}, {12, 8.5f, 8.5f, 'd', 2, 2},
      {13, 9, 9, 0, 0, 0},    {14, 9, 9, 'r', 3, 0}, {15, 9, 9, 'd', 3, 4},     {16, 9, 9, 'r', 4, 0},
      {17, 9, 9, 'd', 4, 4},  {18, 9, 9, 'r', 4, 0}, {19, 9, 9, 'd', 4, 4},     {20, 9, 9, 'r', 4, 0},
      {101, 9, 9, 'd', 4, 4}, {0, 0, 9, 0, 0, 0},    {-4, 0, 9, 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.level);
    EXPECT_EQ(LevelRules::targetSpeed(table, r.level), r.target);
    EXPECT_EQ(LevelRules::reviveSpeed(table, r.level), r.revive);
    expectBoss(table, r.level, r.boss, r.copy, r.at);
  }
}

TEST(LevelRules, ALevelsOwnBossReplacesTheCyclesOneAndTheCycleGoesOnByLevel) {
  const LevelTable t = parsed(R"({
    "levels": [{"level": 3, "speed": 7}, {"level": 9, "dragon": 2, "at": 1}, {"level": 10, "speed": 8}],
    "cycle": {"from": 6, "bosses": [{"robot": 0, "at": 0}, {"robot": 1, "at": 0}, {"dragon": 0, "at": 3}]}
  })");
  struct Row {
    int level;
    char boss;
    int copy, at;
  };
  const Row rows[] = {
      {2, 0, 0, 0},    {5, 0, 0, 0},    {6, 'r', 0, 0},
      {7, 'r', 1, 0},  {8, 'd', 0, 3},  {9, 'd', 2, 1},  // its own
      {10, 'r', 1, 0},                                   // a speed of its own, and the cycle's boss
      {11, 'd', 0, 3}, {12, 'r', 0, 0},
  };
  for (const Row& r : rows) expectBoss(t, r.level, r.boss, r.copy, r.at);
  EXPECT_EQ(LevelRules::targetSpeed(t, 9), 7);  // a boss entry keeps the speed
  EXPECT_EQ(LevelRules::targetSpeed(t, 10), 8);

  // Without a cycle nothing comes after the table; without speeds a revive gives the start speed.
  const LevelTable bossesOnly = parsed(R"({"levels": [{"level": 2, "robot": 0, "at": 0}]})");
  EXPECT_EQ(LevelRules::bossAt(bossesOnly, 3), nullptr);
  EXPECT_EQ(LevelRules::reviveSpeed(bossesOnly, 5), LevelRules::kStartSpeed);
  EXPECT_EQ(LevelRules::reviveSpeed(bossesOnly, -1), LevelRules::kStartSpeed);
}

}  // namespace
