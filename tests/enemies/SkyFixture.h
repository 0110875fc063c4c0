#pragma once
// The flying hazards' test world: the hazards' fixture with the missile and
// meteor pools of the game's own templates ("Missil", "Meteoro") and a
// meteor explosion pool, a character named "Player" for the followers, and a
// spawner object under a segment object, built switched off so that its
// fields are set before it comes alive.

#include <gtest/gtest.h>

#include "EnemiesFixture.h"
#include "level/Movimentar.h"
#include "run/NaveController.h"

namespace enemytest {

class SkyFixture : public EnemiesFixture {
 protected:
  void SetUp() override {
    EnemiesFixture::SetUp();
    NaveController::acabouNave = false;
    player = &world.createObject("Player");
    rf::GameObject& exMeteoro = world.createTemplateObject("ExplosionMeteoro");
    rf::GameObject& ex = world.createTemplateObject("Explosion");
    rf::GameObject& bala = world.createTemplateObject("ExplosionBala");
    rf::GameObject& gun = world.createObject("Pools");
    gun.setActive(false);
    auto& pools = gun.addComponent<SpawnBulletController>();
    pools.Missil = world.loadTemplate("Missil");
    pools.Meteoro = world.loadTemplate("Meteoro");
    ASSERT_TRUE(pools.Missil && pools.Meteoro) << world.lastError();
    pools.Explosion = &ex;
    pools.ExplosionMeteoro = &exMeteoro;
    pools.ExplosionBala = &bala;
    gun.setActive(true);
    segmento = &world.createObject("Segmento");
    spawner = &world.createObject("Spawner", segmento);
    spawner->setActive(false);
    spawner->transform().setPosition({14, 10, 0});
    follower = &spawner->addComponent<Movimentar>();
  }
  void TearDown() override {
    NaveController::acabouNave = false;
    EnemiesFixture::TearDown();
  }

  template <class Pool>
  static int on(const Pool& pool) {
    int n = 0;
    for (auto& o : pool) n += o && o->activeSelf();
    return n;
  }
  template <class Pool>
  static void allOff(const Pool& pool) {
    for (auto& o : pool) o->setActive(false);
  }
  double now() { return world.time().time; }

  rf::GameObject* player = nullptr;
  rf::GameObject* segmento = nullptr;
  rf::GameObject* spawner = nullptr;
  Movimentar* follower = nullptr;
};

}  // namespace enemytest
