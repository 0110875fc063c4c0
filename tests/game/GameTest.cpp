// Whole-game tests: the runfire program plays the game's own data, driven by
// scripts, and its --report tells what became of the run.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "game/Autopilot.h"
#include "support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

const std::string kAssets = RUNFIRE_SOURCE_ASSETS;

using rftest::Outcome;

class GameTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& text) { return folder.write(name, text); }
  static std::string slurp(const fs::path& p) { return rftest::readFile(p); }
  // A fresh data folder for every run, so that no run sees another's progress.
  Outcome run(const std::string& args) {
    fs::path data = dir / ("data" + std::to_string(runs++));
    return rftest::runProgram(dir, "--assets '" + kAssets + "' --data-dir '" + data.string() + "' " + args);
  }
  // The report of a headless run of the game scene.
  nlohmann::json report(const std::string& args) {
    Outcome r = run("--headless --scene Jogo --report " + args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    if (r.exitCode != 0) return nlohmann::json::object();
    return nlohmann::json::parse(r.out);
  }
  std::string dataDir() {
    fs::path p = dir / ("play" + std::to_string(runs++));
    fs::create_directories(p);
    return p.string();
  }

  static float value(const nlohmann::json& j, const char* name) { return j["state"][name].get<float>(); }
  static bool dead(const nlohmann::json& j) { return j["flags"]["Dead"].get<bool>(); }

  rftest::TestFolder folder{"runfire-game"};
  const fs::path& dir = folder.path();
  int runs = 0;
};

TEST_F(GameTest, EverySceneAndTemplateOfTheGameLoads) {
  Outcome r = run("--check-data");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("all data files load"), std::string::npos) << r.out;
}

TEST_F(GameTest, NothingMovesOrIsPlacedBeforeTheRunStarts) {
  nlohmann::json early = report("--seconds 1");
  nlohmann::json later = report("--seconds 4");
  for (const nlohmann::json* j : {&early, &later}) {
    EXPECT_EQ(value(*j, "PlayerController.SpeedGlobal"), 0);
    EXPECT_TRUE((*j)["state"]["PlayerController.inicio"].get<bool>());
    EXPECT_FALSE(dead(*j));
  }
  EXPECT_EQ(early["objects"], later["objects"]);
}

struct StartCase {
  const char* what;
  const char* script;
};

// The start button sits in the middle of the screen, 170 reference pixels
// below the centre: at (960, 370) on the headless 1920 × 1080 screen.
TEST_F(GameTest, TheStartButtonStartsTheRunAtSpeedSix) {
  const StartCase cases[] = {
      {"clicked by the script", "0.2 click Canvas/Iniciar\n"},
      {"pressed by the Jump key", "0.2 press Jump\n0.3 release Jump\n"},
      {"clicked with the pointer", "0.2 pointer down 960 370\n0.3 pointer up 960 370\n"},
      {"tapped", "0.2 touch 0 began 960 370\n0.3 touch 0 ended 960 370\n"},
  };
  for (const StartCase& c : cases) {
    nlohmann::json j = report("--seconds 2 --script " + write("start.txt", c.script));
    EXPECT_EQ(value(j, "PlayerController.SpeedGlobal"), 6) << c.what;
    EXPECT_FALSE(j["state"]["PlayerController.inicio"].get<bool>()) << c.what;
  }
}

// Swipes on the left half of the 1920 × 1080 headless screen steer the
// runner, from a finger or from the pointer (the mouse's rule: a press on the
// left half is a touch too); on the right half they are no swipe.
TEST_F(GameTest, ASwipeUpOnTheLeftHalfJumpsWithAFingerOrThePointer) {
  const StartCase cases[] = {
      {"nothing", ""},
      {"finger on the left half",
       "1.0 touch 1 began 300 300\n1.1 touch 1 moved 300 500\n1.2 touch 1 ended 300 500\n"},
      {"pointer on the left half",
       "1.0 pointer down 300 300\n1.1 pointer move 300 500\n1.2 pointer up 300 500\n"},
      {"pointer on the right half",
       "1.0 pointer down 1500 300\n1.1 pointer move 1500 500\n1.2 pointer up 1500 500\n"},
  };
  for (const StartCase& c : cases) {
    std::string script = std::string("0.2 click Canvas/Iniciar\n") + c.script;
    nlohmann::json j = report("--seconds 1.4 --script " + write("swipe.txt", script));
    bool jumps = std::string(c.what).find("left half") != std::string::npos;
    EXPECT_EQ(j["flags"]["Jump"].get<bool>(), jumps) << c.what;
    EXPECT_EQ(j["state"]["PlayerController.isGround"].get<bool>(), !jumps) << c.what;
  }
}

TEST_F(GameTest, ARunnerThatNeverJumpsDiesAndTheLevelStandsStill) {
  std::string script = write("start.txt", "0.2 click Canvas/Iniciar\n");
  for (int seed : {1, 2, 3, 4, 5, 6}) {
    std::string args = "--seed " + std::to_string(seed) + " --script " + script;
    nlohmann::json atDeath = report(args + " --seconds 20");
    nlohmann::json settled = report(args + " --seconds 40");
    nlohmann::json later = report(args + " --seconds 50");
    EXPECT_TRUE(dead(atDeath)) << "seed " << seed;
    EXPECT_EQ(value(atDeath, "PlayerController.lifeAcaba"), 0) << "seed " << seed;
    EXPECT_EQ(value(later, "PlayerController.SpeedGlobal"), 0) << "seed " << seed;
    // Dead, the runner stops: no segment is placed or cleared any more. A bee
    // spawner met before the death finishes its cycles, and its bees and
    // dragons go 6 s after they come; 20 s on, all of that is over.
    EXPECT_EQ(settled["objects"], later["objects"]) << "seed " << seed;
  }
}

// A player that jumps fire and deadly blocks but runs into spikes dies at the
// first one, whatever its life; the same player jumping spikes too runs on.
TEST_F(GameTest, SpikesKillTheRunnerThatDoesNotJumpThem) {
  struct Case {
    bool jumpSpikes;
    bool dies;
  };
  for (Case c : {Case{false, true}, Case{true, false}}) {
    gametest::AutopilotOptions o;
    o.seed = 3;
    o.seconds = 30;
    o.jumpSpikes = c.jumpSpikes;
    gametest::AutopilotRun play = gametest::playJogo(o, dataDir());
    ASSERT_NE(play.script.find("click Canvas/Iniciar"), std::string::npos) << play.script;
    nlohmann::json j = report("--seed 3 --seconds 30 --script " + write("play.txt", play.script));
    EXPECT_EQ(dead(j), c.dies) << "jumping spikes: " << c.jumpSpikes;
    EXPECT_EQ(dead(j), play.dead) << "the program and the autopilot saw different runs";
    if (c.dies) {
      EXPECT_EQ(value(j, "PlayerController.lifeAcaba"), 0);
    }
  }
}

// Over a minute of play the streamer keeps placing segments ahead of the
// runner (the coins of each new one are collected) while the clean-up area
// destroys those behind it (the number of live objects stays in a band).
TEST_F(GameTest, AMinuteOfRunningPlacesSegmentsAheadAndClearsThemBehind) {
  gametest::AutopilotOptions o;
  o.seed = 7;
  o.seconds = 60;
  o.board = false;  // the coins counted here are the ground segments'
  gametest::AutopilotRun play = gametest::playJogo(o, dataDir());
  ASSERT_FALSE(play.dead) << "the autopilot died at " << play.deathTime << " s";
  std::string script = write("play.txt", play.script);

  std::vector<nlohmann::json> samples;
  for (int seconds = 10; seconds <= 60; seconds += 10)
    samples.push_back(report("--seed 7 --seconds " + std::to_string(seconds) + " --script " + script));
  ASSERT_EQ(samples.size(), 6u);
  const int first = samples.front()["objects"].get<int>();
  int previousCoins = -1;
  for (size_t i = 0; i < samples.size(); ++i) {
    const nlohmann::json& j = samples[i];
    SCOPED_TRACE("at " + std::to_string(10 * (i + 1)) + " s");
    EXPECT_FALSE(dead(j));
    EXPECT_EQ(value(j, "PlayerController.SpeedGlobal"), 6);
    const int coins = j["state"]["PlayerController.coins"].get<int>();
    EXPECT_GT(coins, previousCoins);
    previousCoins = coins;
    // One segment copy is about fifty objects; more than two of them
    // between two samples would mean passed segments pile up.
    EXPECT_LT(std::abs(j["objects"].get<int>() - first), 110) << j["objects"];
  }
  // Ten segments or so in a minute, each with coins on the floor.
  EXPECT_GT(previousCoins, 100);
  EXPECT_EQ(previousCoins, play.coins) << "the program and the autopilot saw different runs";
}

TEST_F(GameTest, ThePlayButtonOfTheMenuStartsTheGame) {
  Outcome r = run("--headless --scene Menu --seconds 4 --report --script " +
                  write("menu.txt", "0.5 click Canvas/Jogar\n"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  nlohmann::json j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["scene"], "Jogo");
  EXPECT_EQ(j["state"]["PlayerController.SpeedGlobal"], 0) << "the run waits for its own start";
}

TEST_F(GameTest, TheBotPlaysHalfAMinuteAndItsRecordReplaysWithoutIt) {
  std::string record = (dir / "bot.replay").string();
  Outcome played = run("--headless --scene Jogo --seed 2 --seconds 30 --bot --report --record " + record);
  ASSERT_EQ(played.exitCode, 0) << played.err;
  nlohmann::json j = nlohmann::json::parse(played.out);
  EXPECT_EQ(j["flags"]["Dead"], false);
  EXPECT_EQ(j["state"]["PlayerController.SpeedGlobal"], 6);
  EXPECT_GT(j["state"]["PlayerController.coins"].get<int>(), 0);
  Outcome replayed = run("--headless --seconds 30 --report --script " + record);
  ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
  EXPECT_EQ(replayed.out, played.out);
}

}  // namespace
