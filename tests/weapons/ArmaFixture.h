#pragma once
// The gun's test world: the scene tests/data/weapons/scenes/Arma.json (the
// gun at (1, 2) on a character that stands still, its auras and flash, 10
// bullets, 3 super bullets, the pool templates, a fire button and the touch
// fire control) and a run that has begun: a SceneFixture on a 1920 x 1080
// screen.

#include <gtest/gtest.h>

#include "platform/Animator.h"
#include "platform/Body.h"
#include "run/PlayerController.h"
#include "support/SceneFixture.h"
#include "weapons/SpawnBulletController.h"

namespace armatest {

using rftest::kStep;

class ArmaFixture : public rftest::SceneFixture {
 protected:
  void SetUp() override {
    PlayerController::inicio = false;
    ASSERT_NO_FATAL_FAILURE(loadScene("weapons", "Arma", {"tiro", "flash"}, 1920, 1080));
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

  rf::GameObject* bala(int i) const { return gun->bulletList[i].get(); }
  rf::GameObject* superBala(int i) const { return gun->bulletSuperList[i].get(); }
  // Bullets of each list that are switched on.
  int ligadas(bool super) const {
    int n = 0;
    for (int i = 0; i < (super ? 3 : 10); ++i) n += (super ? superBala(i) : bala(i))->activeSelf();
    return n;
  }
  bool aurasOff() const { return !aura->activeSelf() && !auraAtiva->activeSelf(); }
  static rf::Vec3 muzzle() { return {1, 2, 0}; }

  rf::GameObject* gunObject = nullptr;
  SpawnBulletController* gun = nullptr;
  rf::Animator* anim = nullptr;
  rf::GameObject* aura = nullptr;
  rf::GameObject* auraAtiva = nullptr;
};

}  // namespace armatest
