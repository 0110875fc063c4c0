// The sky with the game's own data: the bot flies through the flying
// segments' missile waves, meteors, bees, mines and bats, loses its ship
// there, lands on a floor that followed it and boards again later.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/ProgramRun.h"

namespace {

const std::string kAssets = RUNFIRE_SOURCE_ASSETS;

TEST(GameSky, TheBotLosesShipsInTheSkyLandsAndFliesAgain) {
  rftest::TestFolder folder{"runfire-sky"};
  for (int seed : {1, 3}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string data = (folder.path() / ("data" + std::to_string(seed))).string();
    rftest::Outcome r = rftest::runProgram(folder.path(), "--assets '" + kAssets + "' --data-dir '" + data +
                                                              "' --headless --scene Jogo --bot --report "
                                                              "--seconds 200 --seed " +
                                                              std::to_string(seed));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json report = nlohmann::json::parse(r.out);
    const nlohmann::json& state = report["state"];
    // A second flight needs the run to have gone on on foot after the first.
    EXPECT_GE(state["NaveController.voos"].get<int>(), 2);
    EXPECT_GE(state["NaveController.perdas"].get<int>(), 1);
    EXPECT_FALSE(report["flags"]["Dead"].get<bool>());
  }
}

}  // namespace
