// The balance tools drive the runfire program: the balance report over a few
// seeds, the segment check on a segment no runner can pass, what the bot's
// report counts, and the command line's refusals.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;

// The commands below put this path between single quotes, so that a space in it does not split the
// argument.
const std::string kAssets = RUNFIRE_SOURCE_ASSETS;

TEST(GameBalance, TheReportTablesEverySeedWithDeathsByCauseAndWritesJsonAndChart) {
  rftest::TestFolder folder{"runfire-balance"};
  const fs::path out = folder.path() / "balance";
  // The seed range includes both ends: 4-6 means seeds 4, 5 and 6, hence the three runs expected
  // in the JSON.
  rftest::Outcome r = rftest::runProgram(folder.path(), "--assets '" + kAssets +
                                                            "' --balance --seeds 4-6 --seconds 150 "
                                                            "--bot average --jobs 3 --out '" +
                                                            out.string() + "'");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json doc = nlohmann::json::parse(rftest::readFile(out / "balance.json"));
  ASSERT_EQ(doc["runs"].size(), 3u);
  int losses = 0;
  for (const auto& run : doc["runs"]) {
    // The newline before and the space after tie the match to the start of a table row: seed 4 is
    // not found in "14 " or "45 ".
    EXPECT_NE(r.out.find("\n" + std::to_string(run["seed"].get<int>()) + " "), std::string::npos);
    // A death in the first list must be on foot, a ship lost in the second must be in flight.
    for (const auto& [list, mode] : {std::pair{"deaths", "foot"}, std::pair{"shipsLost", "flight"}})
      for (const auto& d : run["run"][list]) {
        ++losses;
        EXPECT_NE(d["cause"], "unknown");
        EXPECT_FALSE(d["segment"].get<std::string>().empty());
        EXPECT_EQ(d["mode"], mode);
        EXPECT_NE(r.out.find(d["cause"].get<std::string>()), std::string::npos);
      }
  }
  // The average player dies or loses a ship within two and a half minutes
  // on some of these seeds.
  EXPECT_GE(losses, 1);
  // The share is a fraction, so 1.0 stands for all three runs.
  EXPECT_EQ(doc["summary"]["levelShare"]["1"], 1.0);
  EXPECT_EQ(doc["summary"]["seeds"], 3);
  EXPECT_FALSE(doc["summary"]["deadliestSegments"].empty());
  EXPECT_NE(r.out.find("median"), std::string::npos);
  // With start position 0, rfind tries only the beginning of the text, so 0 means the file opens
  // with the tag.
  EXPECT_EQ(rftest::readFile(out / "levels.svg").rfind("<svg", 0), 0u);
}

// The game's assets with "Cenario 1" a wall of spikes taller than any jump.
TEST(GameBalance, ASegmentNoRunnerPassesIsTooHardWithWhereItDied) {
  rftest::TestFolder folder{"runfire-check-segments"};
  const fs::path assets = folder.path() / "assets";
  // The copy must come before the write below: without an overwrite option, fs::copy throws on a
  // file that already exists.
  fs::copy(kAssets, assets, fs::copy_options::recursive);
  // The wall is centred at (12, 4) with size 1 by 8, so it spans 11.5 to 12.5 across and 0 to 8 in
  // height.
  folder.write("assets/resources/Cenario 1.json", R"({
    "tag": "Fim", "layer": 12, "position": [18, 0],
    "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [0.5, 6], "offset": [29.75, 3] } ],
    "children": [
      { "name": "Muro", "tag": "Espinhos", "position": [12, 4],
        "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [1, 8] } ] } ] })");
  // Two tries at a single speed give each segment two attempts, which is where 0/2 and 2/2 come
  // from.
  rftest::Outcome r = rftest::runProgram(
      folder.path(),
      "--assets '" + assets.string() +
          "' --check-segments --segment 'Cenario 1' --segment 'Cenario 3' --tries 2 --speeds 9");
  // One failed segment is enough for this code, even though the other one passes.
  EXPECT_EQ(r.exitCode, 6) << r.out << r.err;
  // The trailing space keeps a longer number, such as "Cenario 10", from matching.
  const size_t wall = r.out.find("Cenario 1 ");
  ASSERT_NE(wall, std::string::npos) << r.out;
  const std::string line = r.out.substr(wall, r.out.find('\n', wall) - wall);
  EXPECT_NE(line.find("0/2"), std::string::npos) << line;
  EXPECT_NE(line.find("TOO HARD"), std::string::npos) << line;
  EXPECT_NE(line.find("Muro at 11."), std::string::npos) << line;  // it stands 12 units in, 1 wide
  // The unchanged segment is the control: it passes with the same copied assets, so the failure
  // above comes from the wall.
  const size_t fine = r.out.find("Cenario 3 ");
  ASSERT_NE(fine, std::string::npos);
  EXPECT_NE(r.out.substr(fine, r.out.find('\n', fine) - fine).find("2/2"), std::string::npos) << r.out;
}

// Everything the bot is made to do shows in the report of a strong run.
TEST(GameBalance, TheStrongBotsReportShowsJumpsShotsChargesFlightsLasersAndBossesBeaten) {
  rftest::TestFolder folder{"runfire-bot-report"};
  rftest::Outcome r = rftest::runProgram(folder.path(), "--assets '" + kAssets + "' --data-dir '" +
                                                            (folder.path() / "data").string() +
                                                            "' --headless --scene Jogo --bot --report-bot "
                                                            "--seconds 900 --seed 1");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The parse throws on any other text, so standard output must hold the JSON report alone.
  const nlohmann::json j = nlohmann::json::parse(r.out);
  const nlohmann::json& bot = j["bot"];
  const nlohmann::json& run = j["run"];
  EXPECT_GT(bot["jumps"].get<int>(), 0);
  EXPECT_GT(bot["shots"].get<int>(), 0);
  EXPECT_GT(bot["superShots"].get<int>(), 0);
  EXPECT_GT(run["flights"].get<int>(), 0);
  EXPECT_GE(run["bosses"]["dragonsBeaten"].get<int>(), 1);
  EXPECT_GE(run["bosses"]["robotsBeaten"].get<int>(), 1);
  EXPECT_TRUE(run["deaths"].empty());
  // Each level came once, in order, inside the run.
  ASSERT_EQ(run["levelTimes"].size(), static_cast<size_t>(run["level"].get<int>() - 1));
  // Starting from 0 with a strict comparison, two levels at the same time fail, and so does a
  // first one at time 0.
  double before = 0;
  for (const auto& t : run["levelTimes"]) {
    EXPECT_GT(t.get<double>(), before);
    before = t.get<double>();
  }
  // Here it holds the last level's time, or 0 if the run gained none.
  EXPECT_LE(before, 900);
}

TEST(GameBalance, BadBotAndBalanceValuesAreRefusedNamingTheOption) {
  rftest::TestFolder folder{"runfire-balance-args"};
  // The values fail in different ways: nan slips through plain range comparisons because each of
  // them is false, 5-2 runs backwards, and in 6,0 only the second entry is bad.
  for (const char* args : {"--bot nobody", "--bot-reaction 3", "--bot-mistakes nan", "--bot-mistakes -0.1",
                           "--seeds 5-2", "--seeds 1", "--speeds 6,0", "--tries 0", "--jobs x"}) {
    SCOPED_TRACE(args);
    rftest::Outcome r = rftest::runProgram(folder.path(), std::string("--headless ") + args);
    EXPECT_EQ(r.exitCode, 2);
    // The option is the text before the first space: "--bot-mistakes nan" must be refused with
    // "--bot-mistakes" in the error output.
    const std::string option = std::string(args).substr(0, std::string(args).find(' '));
    EXPECT_NE(r.err.find(option), std::string::npos) << r.err;
  }
}

}  // namespace
