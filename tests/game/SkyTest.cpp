// The sky with the game's own data, over a few seeds: the bot flies through
// the flying segments' missile waves, meteors, bees, mines and bats, loses
// its ship there, lands on a floor that followed it, runs on and boards again.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/Autopilot.h"
#include "platform/Animator.h"
#include "platform/World.h"
#include "run/NaveController.h"
#include "run/PlayerController.h"
#include "support/ProgramRun.h"

namespace {

TEST(GameSky, TheBotLosesShipsInTheSkyLandsAndFliesAgain) {
  rftest::TestFolder folder{"runfire-sky"};
  for (uint64_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    int lostBeforeSecond = 0;
    bool onFootBetween = false;  // standing on the ground after a loss, before the second flight
    double secondAt = -1;
    gametest::AutopilotOptions o;
    o.seed = seed;
    o.seconds = 600;
    o.until = [&](rf::World& world, const gametest::AutopilotRun& r) {
      if (NaveController::voos >= 2) {
        secondAt = r.seconds;
        return true;
      }
      lostBeforeSecond = NaveController::perdas;
      if (lostBeforeSecond > 0 && PlayerController::isGround)
        if (rf::GameObject* p = world.findObject("Player"))
          onFootBetween = onFootBetween || !p->getComponent<rf::Animator>()->getBool("Fumaca");
      return r.deathTime >= 0;
    };
    const std::filesystem::path data = folder.path() / ("data" + std::to_string(seed));
    std::filesystem::create_directories(data);
    const gametest::AutopilotRun run = gametest::playJogo(o, data.string());
    EXPECT_LT(run.deathTime, 0) << "the bot died at " << run.deathTime << " s";
    ASSERT_GE(secondAt, 0) << "one flight at most in " << run.seconds << " s";
    EXPECT_GE(lostBeforeSecond, 1);
    EXPECT_TRUE(onFootBetween);
  }
}

}  // namespace
