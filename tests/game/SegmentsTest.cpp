// The level's segments as data: played by the autopilot at the running
// speeds of levels 1 to 9, every ground segment comes and is passed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "game/Autopilot.h"

namespace fs = std::filesystem;

TEST(GameSegments, EveryGroundSegmentCanBePassedAtSpeedsSixToNine) {
  for (float speed : {6.0f, 7.5f, 9.0f}) {
    for (uint64_t seed : {1u, 2u}) {
      fs::path data = fs::temp_directory_path() / ("runfire-segments-" + std::to_string(::getpid()));
      fs::remove_all(data);
      fs::create_directories(data);
      gametest::AutopilotOptions o;
      o.seed = seed;
      o.speed = speed;
      o.board = false;  // on foot throughout, so every ground segment comes
      // Long enough for all fourteen templates to come (about 500 units in all).
      o.seconds = 600 / speed;
      gametest::AutopilotRun play = gametest::playJogo(o, data.string());
      fs::remove_all(data);
      SCOPED_TRACE("speed " + std::to_string(speed) + ", seed " + std::to_string(seed));
      EXPECT_FALSE(play.dead) << "died at " << play.deathTime << " s";
      for (int n = 1; n <= 14; ++n)
        EXPECT_TRUE(play.placed.count("Cenario " + std::to_string(n) + "(Clone)")) << "Cenario " << n;
    }
  }
}
