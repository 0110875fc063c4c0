// The first robot boss in the game's own data: the bot reaches level 2, beats
// the robot, and the run goes on with segments streaming and experience
// counting again.
// 160 s on seed 3 falls after the robot and before the first dragon comes.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/ProgramRun.h"

namespace {

const std::string kAssets = RUNFIRE_SOURCE_ASSETS;

TEST(GameRoboBoss, TheBotBeatsTheFirstRobotAndTheRunGoesOn) {
  rftest::TestFolder folder{"runfire-robo"};
  const std::string data = (folder.path() / "data").string();
  rftest::Outcome r = rftest::runProgram(folder.path(), "--assets '" + kAssets + "' --data-dir '" + data +
                                                            "' --headless --scene Jogo --bot --seconds 160 "
                                                            "--report --seed 3");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json report = nlohmann::json::parse(r.out);
  const nlohmann::json& state = report["state"];
  EXPECT_EQ(state["InimigoRobo.derrotados"].get<int>(), 1);
  EXPECT_GE(state["ControlarGUI.nivel"].get<int>(), 2);
  EXPECT_FALSE(state["SpawnCenario.BossActive"].get<bool>()) << "the stream restarted";
  EXPECT_FALSE(state["ControlarGUI.travarXp"].get<bool>());
  EXPECT_FALSE(state["SpawnBulletController.travar"].get<bool>());
  EXPECT_GT(state["ControlarGUI.xp"].get<float>(), 0) << "experience counts again";
  EXPECT_FALSE(report["flags"]["Dead"].get<bool>());
}

}  // namespace
