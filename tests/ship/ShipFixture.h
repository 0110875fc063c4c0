#pragma once
// The ship's test world: tests/data/ship/scenes/Voo.json (the runner on the
// floor with its switched-off ship and gun, the streamer with one ground and
// one flying segment, the camera rig, the ship's bar of full scale 2 and its
// label), a memory-only settings store and a clean layer table; run values
// are put back when the test ends. Frames are one physics step long.

#include <gtest/gtest.h>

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

namespace shiptest {

constexpr double kStep = rf::kFixedStep;

class ShipFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    rf::installSettings(&store);
    rf::installInput(&in);
    in.setScreenSize(800, 600);
    rf::resetLayerCollisions();
    rf::ClipCatalogue::add("motor");
    rf::ClipCatalogue::add("tiro");
    rf::recordingSoundBackend().clear();
    world.setAssetRoot(RUNFIRE_TEST_DATA "/ship");
    prepare();
    ASSERT_TRUE(world.loadSceneNow("Voo")) << world.lastError();
    playerObject = world.findObject("Player");
    player = playerObject->getComponent<PlayerController>();
    body = playerObject->getComponent<rf::Body>();
    anim = playerObject->getComponent<rf::Animator>();
    naveObject = playerObject->findChild("Nave");
    rig = world.findObject("Movimentar")->getComponent<rf::Animator>();
  }
  void TearDown() override {
    rf::installInput(nullptr);
    rf::installSettings(nullptr);
    rf::resetLayerCollisions();
    rf::setTimeScale(1);
  }
  virtual void prepare() {}

  void steps(int n) {
    for (int i = 0; i < n; ++i) world.frame(kStep);
  }
  void seconds(double s) { steps(static_cast<int>(s / kStep + 0.5)); }
  // The run begun and the ship on, as a flight start and the runner's
  // animation leave them (without the flight's segment).
  NaveController& voar() {
    player->Inicio();
    anim->setBool("Fumaca", true);
    naveObject->setActive(true);
    nave = naveObject->getComponent<NaveController>();
    return *nave;
  }
  // The ship flying in the band at `altura`, its climb over.
  NaveController& noAr(float altura) {
    voar();
    playerObject->transform().setPosition({0, altura, 0});
    NaveController::desButon = true;
    return *nave;
  }
  float barraNave() const { return world.findObject("VidaNave")->transform().localScale().x; }
  int segmentos(const char* nome) const {
    int n = 0;
    static std::vector<rf::GameObject*> fins;
    fins.clear();
    world.findObjectsWithTag("Fim", fins);
    for (rf::GameObject* f : fins)
      if (f->name() == nome) ++n;
    return n;
  }
  // A static trigger area with a tag, at a place.
  rf::GameObject& coisa(const char* name, const char* tag, rf::Vec3 at, int layer = 0) {
    rf::GameObject& o = world.createObject(name);
    o.setTag(tag);
    o.setLayer(layer);
    o.transform().setPosition(at);
    auto& box = o.addComponent<rf::BoxCollider>();
    box.setSize({1, 1});
    box.setTrigger(true);
    return o;
  }
  rf::Collider& colisor(rf::GameObject& o) { return *o.getComponent<rf::Collider>(); }

  rftest::RunStateScope runState;
  rf::SettingsStore store;
  rf::Input in;
  rf::World world;
  rf::GameObject* playerObject = nullptr;
  PlayerController* player = nullptr;
  rf::Body* body = nullptr;
  rf::Animator* anim = nullptr;
  rf::Animator* rig = nullptr;
  rf::GameObject* naveObject = nullptr;
  NaveController* nave = nullptr;
};

}  // namespace shiptest
