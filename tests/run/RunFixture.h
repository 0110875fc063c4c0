#pragma once
// The runner's test world: the scene tests/data/run/scenes/Corrida.json
// (runner on the lowest row, a raised row 10 above, shared sound source, life
// bar of full scale 2, coin label), a memory-only settings store, its own
// input and a clean layer table; run values are put back as they were when
// the test ends. Frames are one physics step long.

#include <gtest/gtest.h>

#include <string>

#include "platform/Animator.h"
#include "platform/Body.h"
#include "platform/Collider.h"
#include "platform/Drawing.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "platform/SettingsStore.h"
#include "platform/Sound.h"
#include "platform/Ui.h"
#include "platform/World.h"
#include "run/NaveController.h"
#include "run/PlayerController.h"
#include "support/RunStateScope.h"

namespace runtest {

constexpr double kStep = rf::kFixedStep;
// Velocity change in one step of the running gravity (scale 5).
constexpr float kGravityStep = -9.81f * 5 * 0.02f;
// Height of the runner's centre when it stands on the raised row.
constexpr float kOnRow10 = 5.05f;

class RunFixture : public ::testing::Test {
 protected:
  // Loads the scene; storeSetup runs first, on the empty store.
  void SetUp() override {
    rf::installSettings(&store);
    rf::installInput(&in);
    in.setScreenSize(800, 600);
    rf::resetLayerCollisions();
    rf::ClipCatalogue::add("jump");
    rf::ClipCatalogue::add("coin");
    rf::ClipCatalogue::add("vida");
    rf::recordingSoundBackend().clear();
    world.setAssetRoot(RUNFIRE_TEST_DATA "/run");
    prepare();
    ASSERT_TRUE(world.loadSceneNow("Corrida")) << world.lastError();
    playerObject = world.findObject("Player");
    ASSERT_NE(playerObject, nullptr);
    player = playerObject->getComponent<PlayerController>();
    body = playerObject->getComponent<rf::Body>();
    anim = playerObject->getComponent<rf::Animator>();
    sprite = playerObject->getComponent<rf::Sprite>();
  }
  void TearDown() override {
    rf::installInput(nullptr);
    rf::installSettings(nullptr);
    rf::resetLayerCollisions();
    rf::setTimeScale(1);
  }
  // Runs before the scene loads (stored values, process state).
  virtual void prepare() {}

  void steps(int n) {
    for (int i = 0; i < n; ++i) world.frame(kStep);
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
  static int played(const char* clip) { return rf::recordingSoundBackend().playCount(clip); }

  // A static object with a box collider, tagged and on a layer.
  rf::GameObject& thing(const char* name, const char* tag, rf::Vec3 at, rf::Vec2 size, bool trigger,
                        int layer = 0) {
    rf::GameObject& o = world.createObject(name);
    o.setTag(tag);
    o.setLayer(layer);
    o.transform().setPosition(at);
    auto& box = o.addComponent<rf::BoxCollider>();
    box.setSize(size);
    box.setTrigger(trigger);
    return o;
  }
  rf::Collider& colliderOf(rf::GameObject& o) { return *o.getComponent<rf::Collider>(); }

  rftest::RunStateScope runState;  // first made, last gone: outlives the world
  rf::SettingsStore store;
  rf::Input in;
  rf::World world;
  rf::GameObject* playerObject = nullptr;
  PlayerController* player = nullptr;
  rf::Body* body = nullptr;
  rf::Animator* anim = nullptr;
  rf::Sprite* sprite = nullptr;
};

}  // namespace runtest
