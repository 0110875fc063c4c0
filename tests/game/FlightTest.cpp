// Flight in the game with chosen segments: the bot boards a ship at a flight
// activator, steers, shoots and takes laser power-ups; and, over a flying
// segment that no ship can get through whole, it loses the ship, lands and
// runs on.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;

nlohmann::json play(const rftest::TestFolder& folder, const std::string& assets, int seed, int seconds) {
  const std::string data = (folder.path() / ("data" + std::to_string(seed))).string();
  rftest::Outcome r =
      rftest::runProgram(folder.path(), "--assets '" + assets + "' --data-dir '" + data +
                                            "' --headless --scene Jogo --bot --report --seconds " +
                                            std::to_string(seconds) + " --seed " + std::to_string(seed));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return nlohmann::json::parse(r.out);
}

// The game's assets with a ground queue of one segment that ends in a flight
// activator, and a flying queue of one segment with a bat to shoot in the
// middle of the band and two laser power-ups, one high and one low: nothing
// is left to chance, so every run boards at once and keeps flying.
const std::string kBoarding = R"({
  "tag": "Fim", "layer": 12, "position": [18, 0],
  "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [0.5, 6], "offset": [29.75, 3] } ],
  "children": [ { "instance": "Ativa Nave", "name": "ativaNave", "position": [20, 0.8] } ] })";
const std::string kLasers = R"({
  "tag": "Fim", "layer": 12, "position": [18, 0],
  "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [0.5, 20], "offset": [39.75, 8] } ],
  "children": [
    { "instance": "Poder Laser", "position": [8, 13.5] },
    { "instance": "Monstro Voador", "tag": "DeadNave", "position": [20, 10.5] },
    { "instance": "Poder Laser", "position": [32, 7.5] } ] })";

TEST(GameFlight, TheBotBoardsAShipFliesAndTakesTheLaser) {
  rftest::TestFolder folder{"runfire-flight"};
  const fs::path assets = rftest::gameAssetsWithSegments(folder, {kBoarding}, {kLasers});
  for (int seed : {1, 3}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const nlohmann::json report = play(folder, assets.string(), seed, 60);
    const nlohmann::json& state = report["state"];
    EXPECT_GE(state["NaveController.voos"].get<int>(), 1);
    // Both heights: two segments' power-ups at least, so it steered up and down.
    EXPECT_GE(state["NaveController.lasers"].get<int>(), 4);
    EXPECT_GE(state["Monster.mortos"].get<int>(), 1) << "the ship shoots the bat";
    EXPECT_FALSE(report["flags"]["Dead"].get<bool>());
  }
}

// The game's assets with a flying queue of one segment, barred twice from the
// floor of the band to its ceiling by "DeadNave" walls, 20 units apart: each
// costs the ship 500 of its 1000, so the second destroys it.
TEST(GameFlight, AShipThatIsDestroyedLandsAndTheRunGoesOnOnFoot) {
  rftest::TestFolder folder{"runfire-landing"};
  const fs::path assets = rftest::gameAssetsWithSegments(folder, {}, {R"({
    "tag": "Fim", "layer": 12, "position": [18, 0],
    "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [0.5, 12], "offset": [39.75, 5] } ],
    "children": [
      { "name": "Parede 1", "tag": "DeadNave", "position": [10, 11],
        "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [0.5, 12] } ] },
      { "name": "Parede 2", "tag": "DeadNave", "position": [30, 11],
        "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [0.5, 12] } ] } ] })"});
  for (int seed : {1, 3}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const nlohmann::json report = play(folder, assets.string(), seed, 200);
    const nlohmann::json& state = report["state"];
    const int voos = state["NaveController.voos"].get<int>();
    const int perdas = state["NaveController.perdas"].get<int>();
    EXPECT_GE(perdas, 1);
    // Every flight but the one under way at the end ended with the ship lost.
    EXPECT_GE(perdas, voos - 1);
    EXPECT_LE(perdas, voos);
    EXPECT_FALSE(report["flags"]["Dead"].get<bool>());
    EXPECT_GT(state["PlayerController.SpeedGlobal"].get<float>(), 0);
  }
}

}  // namespace
