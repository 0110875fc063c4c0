// The level table's file: what it reads, and a line naming file, path and
// field for every fault, with the table left as it was.

#include "progress/LevelTable.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Log.h"

namespace {

// One parse covers an entry with a speed alone and one with boss and speed together. The text
// opens with a // comment and has no "cycle" key, and must still parse.
TEST(LevelTable, AnEntryGivesASpeedABossOrBothAndTheCycleIsOptional) {
  LevelTable t;
  std::string error;
  ASSERT_TRUE(parseLevelTable(R"(// comments are allowed
    {"levels": [{"level": 2, "speed": 6.5}, {"level": 5, "dragon": 3, "at": 4, "speed": 7}]})",
                              "t.json", t, error))
      << error;
  // Fatal on a wrong count, because the lines below index both entries.
  ASSERT_EQ(t.levels.size(), 2u);
  EXPECT_EQ(t.levels[0].level, 2);
  EXPECT_EQ(t.levels[0].speed, 6.5f);
  EXPECT_FALSE(t.levels[0].boss);
  // Checked fatally before the arrows below, so a missing boss ends the test instead of being
  // dereferenced.
  ASSERT_TRUE(t.levels[1].boss);
  // The key picks the kind and its number becomes the copy: "dragon": 3 gives Kind::Dragon with
  // copy 3.
  EXPECT_EQ(t.levels[1].boss->kind, LevelBoss::Kind::Dragon);
  EXPECT_EQ(t.levels[1].boss->copy, 3);
  EXPECT_EQ(t.levels[1].boss->at, 4);
  EXPECT_EQ(t.levels[1].speed, 7);
  EXPECT_TRUE(t.cycle.empty());
}

TEST(LevelTable, EveryFaultIsOneLineNamingFileAndPathAndTheTableStaysAsItWas) {
  struct Case {
    const char* text;
    // Looked for anywhere in the message, so a row may give only part of the wording.
    const char* says;  // after "t.json: "
  };
  // Levels must strictly rise, so 4 then 3 and 4 then 4 both fail at levels[1]. The lowest level
  // is 2, as 1 is refused. 1e39 is a valid double but above the largest float, about 3.4e38. In
  // the "robo" row the unknown key is what gets reported, not the "at" left without a boss.
  const Case cases[] = {
      {R"({"levels": [)", "t.json:1:"},
      {R"([])", "expected an object"},
      {R"({})", "levels: missing"},
      {R"({"levels": [], "bosses": []})", "bosses: unknown key"},
      {R"({"levels": [{"level": 2, "speed": 1, "speed": 2}]})", "\"speed\" is written twice"},
      {R"({"levels": [{"speed": 7}]})", "levels[0].level: missing"},
      {R"({"levels": [{"level": 1, "speed": 7}]})", "levels[0].level: 1 is out of range"},
      {R"({"levels": [{"level": 2.5, "speed": 7}]})", "levels[0].level: expected an int"},
      {R"({"levels": [{"level": 4, "speed": 7}, {"level": 3, "speed": 8}]})",
       "levels[1].level: 3 after level 4"},
      {R"({"levels": [{"level": 4, "speed": 7}, {"level": 4, "speed": 8}]})",
       "levels[1].level: 4 after level 4"},
      {R"({"levels": [{"level": 2, "speed": "7"}]})", "levels[0].speed: expected a number"},
      {R"({"levels": [{"level": 2, "speed": 1e39}]})", "levels[0].speed: 1e+39 is out of range"},
      {R"({"levels": [{"level": 2, "speed": -1}]})", "levels[0].speed: -1 is out of range"},
      {R"({"levels": [{"level": 2}]})", "levels[0]: brings nothing"},
      {R"({"levels": [{"level": 2, "robot": 0, "dragon": 0, "at": 0}]})", "levels[0]: one boss a level"},
      {R"({"levels": [{"level": 2, "robot": 0}]})", "levels[0].at: missing"},
      {R"({"levels": [{"level": 2, "speed": 7, "at": 0}]})", "levels[0].at: a place for no boss"},
      {R"({"levels": [{"level": 2, "robot": -1, "at": 0}]})", "levels[0].robot: -1 is out of range"},
      {R"({"levels": [{"level": 2, "dragon": 0, "at": 1e10}]})", "levels[0].at: expected an int"},
      {R"({"levels": [{"level": 2, "robo": 0, "at": 0}]})", "levels[0].robo: unknown key"},
      {R"({"levels": [], "cycle": {"bosses": [{"robot": 0, "at": 0}]}})", "cycle.from: missing"},
      {R"({"levels": [], "cycle": {"from": 3}})", "cycle.bosses: missing"},
      {R"({"levels": [], "cycle": {"from": 3, "bosses": []}})", "cycle.bosses: no boss to bring"},
      {R"({"levels": [], "cycle": {"from": 3, "bosses": [{"at": 0}]}})",
       "cycle.bosses[0].at: a place for no boss"},
      {R"({"levels": [], "cycle": {"from": 3, "bosses": [{}]}})", "cycle.bosses[0]: missing robot or dragon"},
      {R"({"levels": [], "cycle": {"from": 3, "bosses": [{"robot": 0, "at": 0, "speed": 7}]}})",
       "cycle.bosses[0].speed: unknown key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LevelTable t;
    // A marker no row contains: the rows with "from": 3 would show here if the parser wrote to the
    // table before finding the fault.
    t.cycleFrom = 77;
    std::string error;
    EXPECT_FALSE(parseLevelTable(c.text, "t.json", t, error));
    // With position 0, rfind can match only at the start, so this is a prefix test.
    EXPECT_EQ(error.rfind("t.json:", 0), 0u) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(t.cycleFrom, 77);
  }
}

TEST(LevelTable, AMissingFileIsAProblemAndAnUncheckedFolderGetsTheEmptyTable) {
  LevelTable t;
  std::string error;
  EXPECT_FALSE(readLevelTable("/no/such/levels.json", t, error));
  EXPECT_NE(error.find("/no/such/levels.json"), std::string::npos);
  // Installed before the first ofAssets call for this folder, since only that call logs the
  // problem.
  rf::LogCapture log;
  const LevelTable& none = LevelTable::ofAssets("/no/such/folder");
  EXPECT_TRUE(none.levels.empty());
  EXPECT_TRUE(none.cycle.empty());
  // The same address shows that the table is kept per folder, even when its file could not be
  // read.
  EXPECT_EQ(&LevelTable::ofAssets("/no/such/folder"), &none);
  ASSERT_EQ(log.lines().size(), 1u);  // once, not at every use
  EXPECT_NE(log.lines()[0].find("/no/such/folder/data/levels.json"), std::string::npos) << log.lines()[0];
}

}  // namespace
