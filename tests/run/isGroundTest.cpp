// The feet sensor: standing on rows, and springs.
#include <algorithm>
#include <string>

#include "RunFixture.h"
#include "run/isGround.h"

using namespace runtest;

namespace {

// Feeds contacts straight to the runner's feet sensor and checks what it writes to the static
// standing flag and row layer, to the body and to the spring's animator. The base fixture loads
// the scene, then the runner settles, so a test starts from rest. Two tests give the sensor
// far-off objects through direct calls. The last one lets physics bring runner and spring
// together, which covers the real contact path.
class FeetSensor : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    feet = playerObject->findChild("Pe")->getComponent<isGround>();
    ASSERT_NE(feet, nullptr);
    ASSERT_TRUE(settle());
  }
  // A spring well away from the runner, so that only direct calls reach it.
  rf::GameObject& spring() {
    rf::GameObject& s = thing("Mola", "Mola", {100, 0.6f, 0}, {2, 0.3f}, true);
    auto& a = s.addComponent<rf::Animator>();
    std::string error;
    a.setController(rf::AnimatorController::load(world, "Mola", error));
    EXPECT_TRUE(a.asset()) << error;
    return s;
  }
  isGround* feet = nullptr;
};

// One row and body state; stands says whether the sensor should accept it.
struct RowCase {
  const char* tag;
  int layer;
  float vy;
  bool stands;
};

TEST_F(FeetSensor, StandsOnRowsOnlyWhileTheBodyDoesNotMoveVertically) {
  const RowCase cases[] = {
      {"chao", 9, 0, true},       {"chao", 10, 0, true},     {"chao", 11, 0, true},
      {"chao", 14, 0, true},      {"chao", 12, 0, false},    {"chao", 0, 0, false},
      {"chao", 10, -0.5f, false}, {"chao", 10, 0.2f, false}, {"Untagged", 9, 0, false},
  };
  int n = 0;
  for (const RowCase& k : cases) {
    std::string what =
        std::string(k.tag) + " layer " + std::to_string(k.layer) + " vy " + std::to_string(k.vy);
    // Far from the runner, so physics can't report this row by itself and blur the result of the
    // direct calls.
    rf::GameObject& row =
        thing(("Row" + std::to_string(n++)).c_str(), k.tag, {100, 50, 0}, {1, 1}, false, k.layer);
    // Both statics outlive a case, so they are reset; -1 is no case's layer and shows that a
    // refused row leaves the layer alone.
    PlayerController::isGround = false;
    PlayerController::layer = -1;
    body->setVelocity({0, k.vy});
    feet->onContactEnter(colliderOf(row));
    EXPECT_EQ(PlayerController::isGround, k.stands) << what;
    EXPECT_EQ(PlayerController::layer, k.stands ? k.layer : -1) << what;
    // A stay in the area does the same as the entry.
    PlayerController::isGround = false;
    feet->onContactStay(colliderOf(row));
    EXPECT_EQ(PlayerController::isGround, k.stands) << what;
  }
}

struct SpringCase {
  float fall;  // vertical velocity when the spring is touched
  float force;
};

TEST_F(FeetSensor, SpringBouncesWith1000Or1200AfterAFallFasterThan17) {
  // The limit is strict: -17 still gets 1000, which gives 1000 × 0.02 - 0.981 = 19.019 after one
  // step, while -17.5 gets 1200 and 23.019.
  const SpringCase cases[] = {{-5, 1000}, {-17, 1000}, {-17.5f, 1200}, {-40, 1200}};
  for (const SpringCase& k : cases) {
    rf::GameObject& s = spring();
    // Switched off first, so that the later checks prove the spring turns these collisions back
    // on.
    rf::setLayerCollision(8, 10, false);
    rf::setLayerCollision(8, 14, false);
    body->setVelocity({0, k.fall});
    feet->onContactEnter(colliderOf(s));
    // The fall is stopped at once; the force acts during the next step.
    EXPECT_EQ(body->velocity().y, 0) << k.fall;
    EXPECT_FALSE(feet->super);
    EXPECT_TRUE(s.getComponent<rf::Animator>()->getBool("Mola")) << k.fall;
    EXPECT_TRUE(rf::layerCollides(8, 10));
    EXPECT_TRUE(rf::layerCollides(8, 14));
    steps(1);
    EXPECT_NEAR(body->velocity().y, k.force * 0.02f + kGravityStep, 1e-3) << k.fall;
    world.destroyImmediate(s);
    // The bounce has sent the runner upward; the next case needs it low and at rest again.
    playerObject->transform().setPosition({0, 1.3f, 0});
    ASSERT_TRUE(settle());
  }
}

TEST_F(FeetSensor, SpringTouchedWhileRisingOrAtRestDoesNothing) {
  for (float vy : {0.0f, 3.0f}) {
    rf::GameObject& s = spring();
    rf::setLayerCollision(8, 10, false);
    body->setVelocity({0, vy});
    feet->onContactEnter(colliderOf(s));
    feet->onContactStay(colliderOf(s));
    EXPECT_EQ(body->velocity().y, vy);
    EXPECT_FALSE(s.getComponent<rf::Animator>()->getBool("Mola")) << vy;
    EXPECT_FALSE(rf::layerCollides(8, 10)) << vy;
    world.destroyImmediate(s);
  }
}

TEST_F(FeetSensor, FallingOntoASpringBouncesTheRunnerUp) {
  // A spring lying on the ground under the runner, which falls from below the raised row.
  rf::GameObject& s = thing("Mola", "Mola", {0, 0.55f, 0}, {2, 0.3f}, true);
  auto& a = s.addComponent<rf::Animator>();
  std::string error;
  a.setController(rf::AnimatorController::load(world, "Mola", error));
  // Even a fall through the full 2.9 units at 49.05 per second squared ends near 16.9, under 17,
  // so the weaker bounce is expected.
  playerObject->transform().setPosition({0, 2.9f, 0});
  float highest = 0;
  for (int i = 0; i < 40; ++i) {
    steps(1);
    highest = std::max(highest, body->velocity().y);
  }
  EXPECT_TRUE(a.getBool("Mola"));
  EXPECT_NEAR(highest, 1000 * 0.02f + kGravityStep, 1e-3);
}

}  // namespace
