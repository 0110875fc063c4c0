// The fire controls: the fire button (and the "Fire" input button that
// presses it), touches on the right half of the screen; the bullets' mover
// and the aura component.
#include <functional>
#include <string>

#include "ArmaFixture.h"
#include "weapons/BulletController.h"
#include "weapons/Upar.h"

using namespace armatest;

namespace {

using FireControlsTest = ArmaFixture;

struct Press {
  const char* what;
  std::function<void(rf::Input&)> down, up;
  int normal, super;  // bullets fired by a tap and by a hold of 1.2 s
};

TEST_F(FireControlsTest, PressingChargesAndLettingGoFires) {
  const Press cases[] = {
      {"fireKey", [](rf::Input& in) { in.pressButton("Fire"); },
       [](rf::Input& in) { in.releaseButton("Fire"); }, 1, 1},
      {"rightHalf",
       [](rf::Input& in) {
         in.touchBegan(1, {1500, 600});
       },
       [](rf::Input& in) {
         in.touchEnded(1, {1500, 600});
       },
       1, 1},
      // The touch that lands on the fire button is the button's alone: one shot, not two.
      {"fireButton",
       [](rf::Input& in) {
         in.touchBegan(2, {1700, 200});
       },
       [](rf::Input& in) {
         in.touchEnded(2, {1700, 200});
       },
       1, 1},
      {"pointerOnButton",
       [](rf::Input& in) {
         in.setPointerPosition({1700, 200});
         in.setPointerButton(true);
       },
       [](rf::Input& in) { in.setPointerButton(false); }, 1, 1},
      // The middle column belongs to the swipes of the left half.
      {"middle",
       [](rf::Input& in) {
         in.touchBegan(3, {960, 600});
       },
       [](rf::Input& in) {
         in.touchEnded(3, {960, 600});
       },
       0, 0},
      {"leftHalf",
       [](rf::Input& in) {
         in.touchBegan(4, {300, 600});
       },
       [](rf::Input& in) {
         in.touchEnded(4, {300, 600});
       },
       0, 0},
  };
  steps(1);  // a drawing step places the button
  for (const Press& c : cases) {
    SCOPED_TRACE(c.what);
    for (double held : {0.0, 1.2}) {
      for (int i = 0; i < 10; ++i) bala(i)->setActive(false);
      for (int i = 0; i < 3; ++i) superBala(i)->setActive(false);
      c.down(in);
      if (held > 0) {
        steps(1);
        seconds(held);
      }
      c.up(in);
      steps(2);
      EXPECT_EQ(ligadas(false), held > 0 ? 0 : c.normal) << held;
      EXPECT_EQ(ligadas(true), held > 0 ? c.super : 0) << held;
    }
  }
}

TEST_F(FireControlsTest, EachFingerOnTheRightHalfPressesAndLetsGoOnce) {
  in.touchBegan(1, {1200, 500});
  in.touchBegan(2, {1400, 800});
  steps(1);
  in.touchMoved(1, {1250, 450});
  steps(1);
  EXPECT_EQ(ligadas(false), 0);
  in.touchEnded(2, {1400, 800});
  steps(2);
  EXPECT_EQ(ligadas(false), 1);
  in.touchCanceled(1, {1250, 450});  // a finger lost counts as lifted
  steps(2);
  EXPECT_EQ(ligadas(false), 2);
  // A finger that began on the left and slid right is not the gun's.
  in.touchBegan(3, {200, 500});
  steps(1);
  in.touchMoved(3, {1500, 500});
  steps(1);
  in.touchEnded(3, {1500, 500});
  steps(2);
  EXPECT_EQ(ligadas(false), 2);
  // A touch begun while the game is paused (on the pause panel, say) is not the gun's.
  rf::setTimeScale(0);
  in.touchBegan(4, {1500, 500});
  steps(1);
  rf::setTimeScale(1);
  in.touchEnded(4, {1500, 500});
  steps(2);
  EXPECT_EQ(ligadas(false), 2);
}

TEST_F(FireControlsTest, ABulletGetsItsSpeedOnlyWhenItStandsStill) {
  struct Case {
    const char* what;
    rf::Vec2 before, after;
  };
  const Case cases[] = {{"still", {0, 0}, {20, 0}},
                        {"fallingOnly", {0, -3}, {20, 0}},
                        {"flying", {5, 1}, {5, 1}},
                        {"backwards", {-4, 0}, {-4, 0}}};
  rf::GameObject* b = bala(0);
  b->setActive(true);
  auto* body = b->getComponent<rf::Body>();
  for (const Case& c : cases) {
    body->setVelocity(c.before);
    b->getComponent<BulletController>()->onPhysicsStep();
    EXPECT_EQ(body->velocity(), c.after) << c.what;
  }
}

TEST_F(FireControlsTest, UparHidesItsAuraAtCreationAndShowsItOnRequest) {
  rf::GameObject* brilho = world.findObject("Brilho");
  auto* upar = brilho->getComponent<Upar>();
  rf::GameObject* a = brilho->findChild("Aura");
  EXPECT_FALSE(a->activeSelf());
  upar->AtivarAnim();
  EXPECT_TRUE(a->activeSelf());
  upar->DesativarAnim();
  EXPECT_FALSE(a->activeSelf());
  upar->aura = nullptr;
  upar->AtivarAnim();  // nothing to show: nothing happens
}

}  // namespace
