// The keyboard buttons "Jump" and "Slide", running and flying.
#include <string>
#include <vector>

#include "NaveDeTeste.h"
#include "RunFixture.h"
#include "run/InputhTeclado.h"

using namespace runtest;

namespace {

class KeyboardInput : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    keys = world.findObject("Teclado")->getComponent<InputhTeclado>();
    ASSERT_NE(keys, nullptr);
  }
  // Feeds "+Jump", "-Slide" ... and runs one frame.
  void frame(const std::vector<std::string>& feed) {
    for (const std::string& f : feed) {
      if (f[0] == '+')
        in.pressButton(f.substr(1));
      else
        in.releaseButton(f.substr(1));
    }
    steps(1);
  }
  InputhTeclado* keys = nullptr;
};

TEST_F(KeyboardInput, RunningJumpsOnlyOnTheGroundAndSlideDrops) {
  player->Inicio();
  standOnRow10();
  frame({"+Slide"});
  frame({"-Slide"});
  EXPECT_FALSE(rf::layerCollides(8, 10));
  EXPECT_EQ(played("jump"), 1);
  ASSERT_TRUE(settle());
  ASSERT_EQ(PlayerController::layer, 9);

  frame({"+Jump"});
  frame({"-Jump"});
  EXPECT_EQ(played("jump"), 2);
  EXPECT_GT(body->velocity().y, 10);
  // A press in the air is not passed on.
  frame({"+Jump"});
  frame({"-Jump"});
  EXPECT_EQ(played("jump"), 2);
}

struct KeyFrame {
  std::vector<std::string> feed;
  std::vector<int> commands;  // ccomandos calls of that frame, in order
};

class KeyboardSteering : public KeyboardInput {
 protected:
  void SetUp() override {
    KeyboardInput::SetUp();
    ASSERT_TRUE(settle());
    rf::GameObject& o = world.createObject("Nave");
    o.setTag("Nave");
    ship = &o.addComponent<NaveDeTeste>();
    keys->nave = ship;
    anim->setBool("Fumaca", true);
  }
  NaveDeTeste* ship = nullptr;
};

TEST_F(KeyboardSteering, ButtonsSteerUpDownAndHoldOnceBothAreUp) {
  const KeyFrame script[] = {
      {{}, {0}},                      // both up: hold height, every frame
      {{"+Jump"}, {2}},               // up
      {{}, {}},                       // held: the ship keeps the command
      {{"-Jump"}, {0}},               // released: hold at once
      {{"+Jump", "+Slide"}, {2, 1}},  // both in one frame: down is tested last
      {{"-Slide"}, {}},               // "Jump" still held
      {{"-Jump"}, {0}},
      {{"+Slide", "-Slide"}, {1, 0}},  // a tap inside one frame
      {{}, {0}},
  };
  int i = 0;
  for (const KeyFrame& k : script) {
    ship->comandosRecebidos.clear();
    frame(k.feed);
    EXPECT_EQ(ship->comandosRecebidos, k.commands) << "frame " << i;
    ++i;
  }
  // Steering never jumps.
  EXPECT_EQ(played("jump"), 0);
}

TEST_F(KeyboardSteering, NothingWhilePaused) {
  rf::setTimeScale(0);
  frame({"+Jump"});
  frame({"-Jump", "+Slide"});
  EXPECT_TRUE(ship->comandosRecebidos.empty());
  rf::setTimeScale(1);
  frame({});
  // The presses made while paused were not seen: "Slide" is held but counted up.
  EXPECT_EQ(ship->comandosRecebidos, (std::vector<int>{0}));
}

}  // namespace
