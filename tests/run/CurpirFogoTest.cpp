// FireArea areas: the runner or the ship, by the mode at the last switch-on.
#include <algorithm>
#include <string>

#include "NaveDeTeste.h"
#include "RunFixture.h"
#include "platform/Log.h"
#include "run/CurpirFogo.h"

using namespace runtest;

namespace {

class FireArea : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    ASSERT_TRUE(settle());
  }
  // A fire area made while the character is (or is not) flying.
  rf::GameObject& fire(bool flying, rf::Vec3 at = {100, 50, 0}) {
    anim->setBool("Fumaca", flying);
    rf::GameObject& f = thing("Fogo", "Untagged", at, {2, 2}, true);
    f.setActive(false);
    f.addComponent<CurpirFogo>();
    f.setActive(true);
    anim->setBool("Fumaca", false);
    return f;
  }
  NaveDeTeste& ship() {
    rf::GameObject& o = thing("Nave", "Nave", {100, 80, 0}, {1, 1}, true);
    return o.addComponent<NaveDeTeste>();
  }
  rf::Collider& runner() { return *playerObject->getComponent<rf::Collider>(); }
};

TEST_F(FireArea, RunnerStandingInFireLoses500AboutEveryBlink) {
  rf::LogCapture log;
  fire(false, {0, 1.3f, 0});
  steps(1);  // the runner enters the area
  EXPECT_EQ(PlayerController::lifeAcaba, 1000);
  steps(1);  // and stays
  EXPECT_EQ(PlayerController::lifeAcaba, 500);
  EXPECT_TRUE(PlayerController::invuneravel);
  int stepsToDeath = 0;
  while (!dead() && stepsToDeath < 100) {
    steps(1);
    ++stepsToDeath;
  }
  EXPECT_TRUE(dead());
  // The next hit comes with the first stay after the 0.7 s blink.
  EXPECT_GE(stepsToDeath * kStep, 0.7 - 1e-9);
  EXPECT_LE(stepsToDeath * kStep, 0.7 + 2 * kStep);
  // One line for every stay of the runner.
  EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(), "oiewrgoeqr"), stepsToDeath + 1);
}

TEST_F(FireArea, HurtsWhoeverMatchesTheModeOfTheLastSwitchOn) {
  rf::LogCapture log;
  NaveDeTeste& nave = ship();
  rf::GameObject& madeFlying = fire(true);
  auto* area = madeFlying.getComponent<CurpirFogo>();
  EXPECT_EQ(area->player.get(), player);
  EXPECT_TRUE(area->nave);

  area->onContactStay(runner());
  area->onContactStay(colliderOf(*world.findObject("Nave")));
  EXPECT_EQ(PlayerController::lifeAcaba, 1000);  // the runner passes unhurt, now running
  EXPECT_EQ(nave.danos, (std::vector<float>{500}));

  // Switched on again while running: the other way round.
  madeFlying.setActive(false);
  madeFlying.setActive(true);
  EXPECT_FALSE(area->nave);
  area->onContactStay(colliderOf(*world.findObject("Nave")));
  area->onContactStay(runner());
  EXPECT_EQ(nave.danos.size(), 1u);
  EXPECT_EQ(PlayerController::lifeAcaba, 500);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"oiewrgoeqr"}));
}

}  // namespace
