// The dragon in the whole game: the bot runs until the level table brings
// the first dragon (level 4), fights it to the end and runs on.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/ProgramRun.h"

namespace {

const std::string kAssets = RUNFIRE_SOURCE_ASSETS;

// Levels after the fourth can only come from experience earned after the
// dragon: its defeat unlocked experience, granted its own and restarted the
// segment stream that brings the monsters.
TEST(GameDragon, TheBotBeatsTheFirstDragonAndTheRunGoesOn) {
  rftest::TestFolder folder{"runfire-dragon"};
  const std::string data = (folder.path() / "data").string();
  rftest::Outcome r = rftest::runProgram(folder.path(), "--assets '" + kAssets + "' --data-dir '" + data +
                                                            "' --headless --scene Jogo --bot --seconds 600 "
                                                            "--report --seed 3");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json report = nlohmann::json::parse(r.out);
  const nlohmann::json& state = report["state"];
  // Every dragon met was beaten (the run is not in a fight at its end).
  EXPECT_GE(state["BossDrag.vencidos"].get<int>(), 1);
  EXPECT_EQ(state["BossDrag.enfrentados"].get<int>(), state["BossDrag.vencidos"].get<int>());
  EXPECT_GE(state["ControlarGUI.nivel"].get<int>(), 5);
  EXPECT_FALSE(state["SpawnCenario.BossActive"].get<bool>());
  EXPECT_FALSE(state["ControlarGUI.travarXp"].get<bool>());
  EXPECT_FALSE(state["SpawnBulletController.travar"].get<bool>());
}

}  // namespace
