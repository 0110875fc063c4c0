#pragma once
// The runner's test world (a SceneFixture): the scene
// tests/data/run/scenes/Corrida.json (runner on the lowest row, a raised row
// 10 above, shared sound source, life bar of full scale 2, coin label) on an
// 800 x 600 screen.

#include <gtest/gtest.h>

#include <string>

#include "platform/Animator.h"
#include "platform/Body.h"
#include "platform/Drawing.h"
#include "platform/Ui.h"
#include "run/NaveController.h"
#include "run/PlayerController.h"
#include "support/SceneFixture.h"

namespace runtest {

using rftest::kStep;
// Velocity change in one step of the running gravity (scale 5).
constexpr float kGravityStep = -9.81f * 5 * 0.02f;
// Height of the runner's centre when it stands on the raised row.
constexpr float kOnRow10 = 5.05f;

class RunFixture : public rftest::SceneFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(loadScene("run", "Corrida", {"jump", "coin", "vida"}));
    playerObject = world.findObject("Player");
    ASSERT_NE(playerObject, nullptr);
    player = playerObject->getComponent<PlayerController>();
    body = playerObject->getComponent<rf::Body>();
    anim = playerObject->getComponent<rf::Animator>();
    sprite = playerObject->getComponent<rf::Sprite>();
  }

  // Frames until the runner stands (at most two seconds).
  bool settle() {
    for (int i = 0; i < 100; ++i) {
      world.frame(kStep);
      if (PlayerController::isGround && body->velocity().y == 0) return true;
    }
    return false;
  }
  void standOnRow10() {
    playerObject->transform().setPosition({0, kOnRow10, 0});
    ASSERT_TRUE(settle());
    ASSERT_EQ(PlayerController::layer, 10);
  }
  bool dead() const { return anim->getBool("Dead"); }
  float barScale() const { return world.findObject("Vida")->transform().localScale().x; }
  std::string coinLabel() const { return world.findObject("Moedas")->getComponent<rf::Text>()->text; }

  rf::GameObject& thing(const char* name, const char* tag, rf::Vec3 at, rf::Vec2 size, bool trigger,
                        int layer = 0) {
    return staticBox(name, tag, at, size, trigger, layer);
  }

  rf::GameObject* playerObject = nullptr;
  PlayerController* player = nullptr;
  rf::Body* body = nullptr;
  rf::Animator* anim = nullptr;
  rf::Sprite* sprite = nullptr;
};

}  // namespace runtest
