// Vertical swipes on the left half of the screen.
#include <string>
#include <vector>

#include "RunFixture.h"
#include "run/Touchteste.h"

using namespace runtest;

namespace {

struct TouchEvent {
  char kind;  // 'b' began, 'm' moved, 'e' ended
  int id;
  float x, y;
};
using TouchFrame = std::vector<TouchEvent>;

enum class Outcome { None, Slide, Jump };

struct SwipeCase {
  const char* what;
  std::vector<TouchFrame> frames;
  Outcome outcome;
  int screenWidth = 800;
  bool dead = false;
  double timeScale = 1;
};

class SwipeInput : public RunFixture, public ::testing::WithParamInterface<SwipeCase> {};

INSTANTIATE_TEST_SUITE_P(
    Cases, SwipeInput,
    ::testing::Values(
        SwipeCase{"down", {{{'b', 1, 100, 300}}, {{'m', 1, 100, 250}}, {{'e', 1, 100, 250}}}, Outcome::Slide},
        SwipeCase{"up", {{{'b', 1, 100, 300}}, {{'m', 1, 100, 360}}, {{'e', 1, 100, 360}}}, Outcome::Jump},
        SwipeCase{
            "rightHalf", {{{'b', 1, 600, 300}}, {{'m', 1, 600, 250}}, {{'e', 1, 600, 250}}}, Outcome::None},
        // A horizontal move uses the swipe up: the downward move after it does nothing.
        SwipeCase{"horizontalFirst",
                  {{{'b', 1, 100, 300}}, {{'m', 1, 150, 300}}, {{'m', 1, 150, 200}}, {{'e', 1, 150, 200}}},
                  Outcome::None},
        // Lifting the finger makes the next touch ready.
        SwipeCase{"newTouchAfterLift",
                  {{{'b', 1, 100, 300}},
                   {{'m', 1, 150, 300}},
                   {{'e', 1, 150, 300}},
                   {{'b', 2, 100, 300}},
                   {{'m', 2, 100, 250}}},
                  Outcome::Slide},
        // A touch begun and lifted inside one frame acts on its movement when it ends.
        SwipeCase{"liftedUnused", {{{'b', 1, 100, 300}, {'e', 1, 100, 240}}, {}}, Outcome::Slide},
        // Half of an odd width is rounded down: 400 of 801 is on the left half, 400.5 is not.
        SwipeCase{"atHalfWidth", {{{'b', 1, 400, 300}}, {{'m', 1, 400, 250}}}, Outcome::Slide, 801},
        SwipeCase{"pastHalfWidth", {{{'b', 1, 400.5f, 300}}, {{'m', 1, 400.5f, 250}}}, Outcome::None, 801},
        SwipeCase{"dead", {{{'b', 1, 100, 300}}, {{'m', 1, 100, 250}}}, Outcome::None, 800, true},
        SwipeCase{
            "slowMotion", {{{'b', 1, 100, 300}}, {{'m', 1, 100, 250}}}, Outcome::None, 800, false, 0.5}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_P(SwipeInput, SignOfTheLastVerticalMoveDecides) {
  const SwipeCase& k = GetParam();
  player->Inicio();
  standOnRow10();
  in.setScreenSize(k.screenWidth, 600);
  anim->setBool("Dead", k.dead);
  rf::setTimeScale(k.timeScale);
  float highest = 0;
  for (const TouchFrame& f : k.frames) {
    for (const TouchEvent& e : f) {
      if (e.kind == 'b') in.touchBegan(e.id, {e.x, e.y});
      if (e.kind == 'm') in.touchMoved(e.id, {e.x, e.y});
      if (e.kind == 'e') in.touchEnded(e.id, {e.x, e.y});
    }
    world.frame(kStep);
    highest = std::max(highest, body->velocity().y);
  }
  rf::setTimeScale(1);
  steps(2);
  highest = std::max(highest, body->velocity().y);
  switch (k.outcome) {
    case Outcome::Slide:
      EXPECT_FALSE(rf::layerCollides(8, 10));
      EXPECT_EQ(played("jump"), 1);
      break;
    case Outcome::Jump:
      EXPECT_TRUE(rf::layerCollides(8, 10));
      EXPECT_EQ(played("jump"), 1);
      EXPECT_GT(highest, 10);
      break;
    case Outcome::None:
      EXPECT_TRUE(rf::layerCollides(8, 10));
      EXPECT_EQ(played("jump"), 0);
      break;
  }
}

}  // namespace
