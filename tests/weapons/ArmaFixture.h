#pragma once
// The gun's test world: the scene tests/data/weapons/scenes/Arma.json (the
// gun at (1, 2) on a character that stands still, its auras and flash, 10
// bullets, 3 super bullets, the pool templates, a fire button and the touch
// fire control), its own input on a 1920 × 1080 screen and a run that has
// begun. Frames are one physics step (0.02 s) long.

#include <gtest/gtest.h>

#include "platform/Animator.h"
#include "platform/Body.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "platform/Sound.h"
#include "platform/World.h"
#include "run/PlayerController.h"
#include "weapons/SpawnBulletController.h"

namespace armatest {

constexpr double kStep = rf::kFixedStep;

class ArmaFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    rf::installInput(&in);
    in.setScreenSize(1920, 1080);
    rf::resetLayerCollisions();
    for (const char* clip : {"tiro", "flash"}) rf::ClipCatalogue::add(clip);
    rf::recordingSoundBackend().clear();
    PlayerController::inicio = false;
    world.setAssetRoot(RUNFIRE_TEST_DATA "/weapons");
    prepare();
    ASSERT_TRUE(world.loadSceneNow("Arma")) << world.lastError();
    gunObject = world.findObject("Arma");
    ASSERT_NE(gunObject, nullptr);
    gun = gunObject->getComponent<SpawnBulletController>();
    anim = world.findObject("Player")->getComponent<rf::Animator>();
    aura = gunObject->findChild("Aura");
    auraAtiva = gunObject->findChild("AuraAtiva");
    ASSERT_TRUE(gun && anim && aura && auraAtiva);
    ASSERT_EQ(gun->bulletList.size(), 10u);
    ASSERT_EQ(gun->bulletSuperList.size(), 3u);
  }
  void TearDown() override {
    rf::installInput(nullptr);
    rf::resetLayerCollisions();
    rf::setTimeScale(1);
    SpawnBulletController::travar = false;
    PlayerController::inicio = false;
  }
  // Runs before the scene loads.
  virtual void prepare() {}

  void steps(int n) {
    for (int i = 0; i < n; ++i) world.frame(kStep);
  }
  // Frames for about `s` game seconds.
  void seconds(double s) { steps(static_cast<int>(s / kStep + 0.5)); }

  rf::GameObject* bala(int i) const { return gun->bulletList[i].get(); }
  rf::GameObject* superBala(int i) const { return gun->bulletSuperList[i].get(); }
  // Bullets of each list that are switched on.
  int ligadas(bool super) const {
    int n = 0;
    for (int i = 0; i < (super ? 3 : 10); ++i) n += (super ? superBala(i) : bala(i))->activeSelf();
    return n;
  }
  bool aurasOff() const { return !aura->activeSelf() && !auraAtiva->activeSelf(); }
  static int played(const char* clip) { return rf::recordingSoundBackend().playCount(clip); }
  static rf::Vec3 muzzle() { return {1, 2, 0}; }

  rf::Input in;
  rf::World world;
  rf::GameObject* gunObject = nullptr;
  SpawnBulletController* gun = nullptr;
  rf::Animator* anim = nullptr;
  rf::GameObject* aura = nullptr;
  rf::GameObject* auraAtiva = nullptr;
};

}  // namespace armatest
