/*
 * Builds a fresh world around each boss test and supplies helpers to advance it, place tagged
 * objects and read back counts and sounds. SetUp wires components on switched-off objects and then
 * turns them on, so whatever runs at activation finds its fields filled in. A test then creates
 * its boss, runs frames with steps or seconds, and checks the pointers kept here. The installed
 * settings, time scale, sound record and character speed outlive a single fixture, so a derived
 * fixture has to call both SetUp and TearDown.
 */
#pragma once
// The bosses' test world: a running character ("Player", the game's own
// controller) and the camera rig "Movimentar" with the main camera carrying
// the music (AudioBoss on a recorded sound source); the "Ready?" banner, a
// switched-off "Arena", a "SpawnCenario" streaming one small segment template
// tagged "Fim" ("Cenario 1"), and the shared pools (three fire balls, bullet
// explosions, missiles, enemy bullets) built by a SpawnBulletController.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bosses/AudioBoss.h"
#include "level/SpawnCenario.h"
#include "platform/Animator.h"
#include "platform/Collider.h"
#include "platform/Drawing.h"
#include "platform/Physics.h"
#include "platform/SettingsStore.h"
#include "platform/Sound.h"
#include "platform/World.h"
#include "run/PlayerController.h"
#include "support/RunStateScope.h"
#include "weapons/SpawnBulletController.h"

namespace bosstest {

// Frames advance by exactly the platform's fixed step, so a number of frames converts directly to
// game time.
constexpr double kStep = rf::kFixedStep;

class BossFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    rf::installSettings(&store);
    world.setAssetRoot(RUNFIRE_SOURCE_ASSETS);
    rf::resetLayerCollisions();
    rf::recordingSoundBackend().clear();
    for (const char* clip : {"music-normal", "music-boss", "boss-roar", "dragon-shot", "explosion"})
      rf::ClipCatalogue::add(clip);

    player = &world.createObject("Player");
    player->setTag("Player");
    playerAnim = &player->addComponent<rf::Animator>();
    playerAnim->setController(controller("Player"));

    rig = &world.createObject("Movimentar");
    rigAnim = &rig->addComponent<rf::Animator>();
    rf::GameObject& cam = world.createObject("Main Camera", rig);
    cam.setTag("MainCamera");
    cam.addComponent<rf::Camera>();
    // The camera stays off until its clip, play-on-activate flag and both AudioBoss clips are set;
    // turning it on earlier would activate the source without a clip.
    cam.setActive(false);
    music = &cam.addComponent<rf::SoundSource>();
    music->setLoop(true);
    music->setPlayOnActivate(true);
    music->setMusic(true);
    music->setClip("music-normal");
    audioBoss = &cam.addComponent<AudioBoss>();
    audioBoss->audioNormal = rf::ClipName{"music-normal"};
    audioBoss->audioBoss = rf::ClipName{"music-boss"};
    cam.setActive(true);
    rigAnim->setController(controller("Movimentar"));

    ready = &world.createObject("Ready?");
    arena = &world.createObject("Arena");
    arena->setActive(false);
    fade = &world.createObject("Fade");
    fade->setActive(false);

    rf::GameObject& segmento = world.createTemplateObject("Cenario 1");
    segmento.setTag("Fim");
    segmento.transform().setLocalPosition({20, 0, 0});
    world.addTemplate("Cenario 1", segmento);
    rf::GameObject& sc = world.createObject("SpawnCenario");
    sc.setActive(false);
    spawn = &sc.addComponent<SpawnCenario>();
    spawn->anim = playerAnim;
    spawn->Cenario = 1;
    spawn->CenarioNave = 1;
    spawn->aa = player;
    spawn->Arena = arena;
    spawn->Fade = fade;
    sc.setActive(true);

    rf::GameObject& gun = world.createObject("Gun");
    // The templates have to be assigned before the gun is switched on, because the tests use the
    // static pools right after SetUp.
    gun.setActive(false);
    auto& pools = gun.addComponent<SpawnBulletController>();
    pools.BolaFogo = &world.createTemplateObject("BolaFogo");
    pools.ExplosionBala = &world.createTemplateObject("ExplosionBala");
    rf::GameObject& missil = world.createTemplateObject("Missil");
    missil.setTag("Missil");
    pools.Missil = &missil;
    rf::GameObject& balaInimiga = world.createTemplateObject("BalasAlien");
    balaInimiga.setTag("DeadNave");
    pools.BulletInimigo = &balaInimiga;
    gun.setActive(true);

    PlayerController::SpeedGlobal = 6;
  }
  void TearDown() override {
    rf::setTimeScale(1);
    // The installed store is a member of the fixture, so the global pointer is cleared before that
    // member is destroyed.
    rf::installSettings(nullptr);
  }

  void steps(int n) {
    for (int i = 0; i < n; ++i) world.frame(kStep);
  }
  // Rounds to the nearest whole frame, since plain truncation could lose one when the division
  // lands just under an integer. With a step of 0.02, for example, 1.9 seconds gives 95.5 after
  // the addition and runs 95 frames.
  void seconds(double s) { steps(static_cast<int>(s / kStep + 0.5)); }
  const rf::AnimatorController* controller(const char* name) {
    std::string error;
    const rf::AnimatorController* c = rf::AnimatorController::load(world, name, error);
    // A failed load is recorded with its error text but does not stop the test, and the null goes
    // back to the caller.
    EXPECT_NE(c, nullptr) << error;
    return c;
  }
  // An active object with a tag and a trigger box, at a world position.
  rf::GameObject& thing(const char* name, const char* tag, rf::Vec3 at = {}, rf::GameObject* parent = nullptr) {
    rf::GameObject& o = world.createObject(name, parent);
    o.setTag(tag);
    o.transform().setPosition(at);
    auto& box = o.addComponent<rf::BoxCollider>();
    box.setSize({0.2f, 0.2f});
    box.setTrigger(true);
    return o;
  }
  int count(const char* tag) {
    std::vector<rf::GameObject*> v;
    world.findObjectsWithTag(tag, v);
    return static_cast<int>(v.size());
  }
  // The "Fumaca" flag on the character's animator is what selects flight instead of running in the
  // boss tests.
  void fly(bool on) { playerAnim->setBool("Fumaca", on); }
  static int played(const char* clip) { return rf::recordingSoundBackend().playCount(clip); }

  // Members are destroyed in reverse order, so the world goes first, while the store and the scope
  // still exist. The raw pointers below refer to objects held by the world and do not own them.
  rftest::RunStateScope scope;
  rf::SettingsStore store;
  rf::World world;
  rf::GameObject* player = nullptr;
  rf::Animator* playerAnim = nullptr;
  rf::GameObject* rig = nullptr;
  rf::Animator* rigAnim = nullptr;
  rf::SoundSource* music = nullptr;
  AudioBoss* audioBoss = nullptr;
  rf::GameObject* ready = nullptr;
  rf::GameObject* arena = nullptr;
  rf::GameObject* fade = nullptr;
  SpawnCenario* spawn = nullptr;
};

}  // namespace bosstest
