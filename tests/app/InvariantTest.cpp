// The once-a-second invariant check of --check-invariants (the soak runs'):
// a sound run passes; each kind of broken state is named in its line.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "app/Session.h"
#include "run/PlayerController.h"

namespace {

namespace fs = std::filesystem;

TEST(Invariants, ASoundRunPassesAndEachBrokenStateIsNamed) {
  // The process id keeps the folders of test processes that run at the same time apart.
  const fs::path data = fs::temp_directory_path() / ("runfire-invariants-" + std::to_string(getpid()));
  rf::Options o;
  o.dataDir = data.string();
  o.assets = RUNFIRE_TEST_DATA "/app/assets";
  rf::Session session(o);
  std::string error;
  ASSERT_TRUE(session.start("Other", 1, error)) << error;
  session.world().frame(1.0 / 60);
  EXPECT_EQ(session.brokenInvariant(), "");

  // Both values are static and outlive the session, so they are saved here and put back before the
  // later checks, which need a sound player.
  const float life = ::PlayerController::Life, left = ::PlayerController::lifeAcaba;
  ::PlayerController::Life = 100;
  ::PlayerController::lifeAcaba = 150;
  EXPECT_NE(session.brokenInvariant().find("life 150 is outside 0..100"), std::string::npos)
      << session.brokenInvariant();
  ::PlayerController::lifeAcaba = -1;
  EXPECT_NE(session.brokenInvariant().find("life -1"), std::string::npos) << session.brokenInvariant();
  ::PlayerController::lifeAcaba = std::numeric_limits<float>::quiet_NaN();
  // A NaN compares false with either bound, so a plain range test would let it through. Only the
  // start of the line is matched, because the printed form of a NaN can differ.
  EXPECT_NE(session.brokenInvariant().find("PlayerController.lifeAcaba is"), std::string::npos)
      << session.brokenInvariant();
  ::PlayerController::Life = life;
  ::PlayerController::lifeAcaba = left;
  // The empty answer shows that the check reads the present state and does not hold on to an
  // earlier failure.
  EXPECT_EQ(session.brokenInvariant(), "");

  rf::GameObject* ball = session.world().findObject("Left");
  ASSERT_NE(ball, nullptr);
  ball->transform().setLocalPosition({std::numeric_limits<float>::infinity(), 0, 0});
  EXPECT_EQ(session.brokenInvariant(), "Left: position is not finite");
  ball->transform().setLocalPosition({0, 0, 0});

  // Segments placed on top of one another.
  for (size_t i = 0; i <= rf::Session::kMaxLiveSegments; ++i)
    session.world().createObject("Segment").setTag("Fim");
  // The loop includes its limit, so a limit of 4 creates 5 objects, and a count of exactly 5 also
  // needs the scene to hold none before.
  EXPECT_EQ(session.brokenInvariant(), "5 segments live (tag \"Fim\"), more than 4");
  session.finish();
  fs::remove_all(data);
}

}  // namespace
