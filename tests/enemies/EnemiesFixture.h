#pragma once
// The hazards' test world: the game's own animation controllers, the shared
// pools built by a SpawnBulletController from two small explosion templates
// ("Explosion" for poolExplosion, "ExplosionBala" for poolExplosionBala), a
// shared sound source (Audio.play) whose plays are recorded, and helpers that
// make tagged colliders to hand to contact hooks.

#include <gtest/gtest.h>

#include <string>

#include "platform/Animator.h"
#include "platform/Body.h"
#include "platform/Collider.h"
#include "platform/Drawing.h"
#include "platform/Physics.h"
#include "platform/Sound.h"
#include "platform/World.h"
#include "run/Audio.h"
#include "run/PlayerController.h"
#include "weapons/SpawnBulletController.h"

namespace enemytest {

constexpr double kStep = rf::kFixedStep;

class EnemiesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    world.setAssetRoot(RUNFIRE_SOURCE_ASSETS);
    rf::resetLayerCollisions();
    rf::recordingSoundBackend().clear();
    for (const char* clip : {"explosion", "chain-snap", "acid-sizzle"}) rf::ClipCatalogue::add(clip);
    PlayerController::SpeedGlobal = 0;

    rf::GameObject& som = world.createObject("Audio");
    som.addComponent<rf::SoundSource>();
    som.addComponent<Audio>();

    rf::GameObject& ex = world.createTemplateObject("Explosion");
    rf::GameObject& bala = world.createTemplateObject("ExplosionBala");
    rf::GameObject& gun = world.createObject("Gun");
    gun.setActive(false);
    auto& pools = gun.addComponent<SpawnBulletController>();
    pools.Explosion = &ex;
    pools.ExplosionBala = &bala;
    gun.setActive(true);
  }
  void TearDown() override {
    rf::setTimeScale(1);
    PlayerController::SpeedGlobal = 0;
    rf::resetLayerCollisions();
  }

  void steps(int n) {
    for (int i = 0; i < n; ++i) world.frame(kStep);
  }
  const rf::AnimatorController* controller(const char* name) {
    std::string error;
    const rf::AnimatorController* c = rf::AnimatorController::load(world, name, error);
    EXPECT_NE(c, nullptr) << error;
    return c;
  }
  // An active object at a world position with a tag and a trigger box.
  rf::GameObject& thing(const char* name, const char* tag, rf::Vec3 at = {}, rf::Vec2 size = {0.2f, 0.2f}) {
    rf::GameObject& o = world.createObject(name);
    o.setTag(tag);
    o.transform().setPosition(at);
    auto& box = o.addComponent<rf::BoxCollider>();
    box.setSize(size);
    box.setTrigger(true);
    return o;
  }
  static rf::Collider& collider(rf::GameObject& o) { return *o.getComponent<rf::Collider>(); }
  // The pooled explosions that are switched on.
  static int explosionsOn() {
    int n = 0;
    for (auto& e : SpawnBulletController::explosion) n += e && e->activeSelf();
    return n;
  }
  static int played(const char* clip) { return rf::recordingSoundBackend().playCount(clip); }

  rf::World world;
};

}  // namespace enemytest
