// The gun as the game scene "Jogo" wires it: bullets, auras, flash, the pool
// templates and their tags, and the fire controls that reach it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Animator.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "platform/SettingsStore.h"
#include "platform/Ui.h"
#include "platform/World.h"
#include "run/PlayerController.h"
#include "weapons/BulletController.h"
#include "weapons/SpawnBulletController.h"
#include "weapons/ToqueTiro.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

class JogoArmaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rf::installSettings(&store);
    rf::installInput(&in);
    in.setScreenSize(1920, 1080);
    rf::resetLayerCollisions();
    world.setAssetRoot(RUNFIRE_SOURCE_ASSETS);
    ASSERT_TRUE(world.loadSceneNow("Jogo")) << world.lastError();
    rf::GameObject* arma = world.findObject("Arma");
    ASSERT_NE(arma, nullptr);
    gun = arma->getComponent<SpawnBulletController>();
    ASSERT_NE(gun, nullptr);
  }
  void TearDown() override {
    rf::installInput(nullptr);
    rf::installSettings(nullptr);
    rf::resetLayerCollisions();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(kFrame);
  }
  int fired(bool super) const {
    int n = 0;
    for (const auto& b : super ? gun->bulletSuperList : gun->bulletList) n += b->activeSelf();
    return n;
  }
  // Starts the run on an empty stage: the segment placed first (drawn at
  // random) may carry monsters that would catch the shots these tests count.
  void start() {
    world.findObject("Player")->getComponent<PlayerController>()->Inicio();
    std::vector<rf::GameObject*> segments;
    world.findObjectsWithTag("Fim", segments);
    for (rf::GameObject* s : segments) world.destroy(*s);
    frames(1);
  }

  rf::SettingsStore store;
  rf::Input in;
  rf::World world;
  SpawnBulletController* gun = nullptr;
};

TEST_F(JogoArmaTest, TheGunSitsOnTheRunnerWithItsBulletsAurasAndFlash) {
  EXPECT_EQ(gun->gameObject().parent(), world.findObject("Player"));
  EXPECT_EQ(gun->Anim.get(), world.findObject("Player")->getComponent<rf::Animator>());
  ASSERT_EQ(gun->bulletList.size(), 10u);
  ASSERT_EQ(gun->bulletSuperList.size(), 3u);
  for (bool super : {false, true}) {
    for (const auto& r : super ? gun->bulletSuperList : gun->bulletList) {
      ASSERT_NE(r.get(), nullptr);
      EXPECT_EQ(r->tag(), super ? "SuperBullet" : "Bullet");
      EXPECT_FALSE(r->activeSelf());
      auto* mover = r->getComponent<BulletController>();
      ASSERT_NE(mover, nullptr);
      EXPECT_GT(mover->speedBullet, 9);  // faster than the fastest run
      ASSERT_NE(mover->Rgb.get(), nullptr);
      EXPECT_EQ(&mover->Rgb->gameObject(), r.get());
      EXPECT_EQ(mover->Rgb->gravityScale(), 0);
    }
  }
  for (const rf::GameObject* o : {gun->aura.get(), gun->auraAtiva.get(), gun->raioBala.get()}) {
    ASSERT_NE(o, nullptr);
    EXPECT_FALSE(o->activeSelf());
  }
  EXPECT_EQ(gun->soundShoot.value, "shoot");
}

TEST_F(JogoArmaTest, ThePoolTemplatesAreNamedAndTaggedForTheirUsers) {
  struct Case {
    const rf::GameObject* copy;
    const char* name;
    const char* tag;
  };
  using S = SpawnBulletController;
  const Case cases[] = {{S::bulletFogo[0].get(), "BolaFogo(Clone)", "Dead"},
                        {S::bulletMissil[0].get(), "Missil(Clone)", "Missil"},
                        {S::bulletMeteoro[0].get(), "Meteoro(Clone)", "Missil"},
                        {S::explosion[0].get(), "Explosion(Clone)", "Explosao"},
                        {S::explosionMeteoro[0].get(), "ExplosionMeteoro(Clone)", "Explosao"},
                        // Where a bullet hits: it must not kill the monster as an explosion would.
                        {S::explosionBala[0].get(), "ExplosionBala(Clone)", "Untagged"},
                        {S::bulletInimigoRobô[0].get(), "BulletInimigo(Clone)", "Dead"}};
  for (const Case& c : cases) {
    ASSERT_NE(c.copy, nullptr) << c.name;
    EXPECT_EQ(c.copy->name(), c.name);
    EXPECT_EQ(c.copy->tag(), c.tag) << c.name;
  }
}

// An explosion handed out plays once and hands itself back.
TEST_F(JogoArmaTest, AnExplosionSwitchesItselfOffWhenItHasPlayed) {
  rf::GameObject* ex = SpawnBulletController::poolExplosion();
  ASSERT_NE(ex, nullptr);
  ex->setActive(true);
  EXPECT_NE(SpawnBulletController::poolExplosion(), ex);
  frames(40);
  EXPECT_FALSE(ex->activeSelf());
  EXPECT_EQ(SpawnBulletController::poolExplosion(), ex);
}

TEST_F(JogoArmaTest, TheFireButtonAndTheRightHalfOfTheScreenFire) {
  start();
  in.pressButton("Fire");  // the button's key: J, the left mouse button, pad X, right shoulder
  frames(2);
  in.releaseButton("Fire");
  frames(2);
  EXPECT_EQ(fired(false), 1);
  in.pressButton("Fire");
  frames(75);  // 1.25 s
  EXPECT_TRUE(gun->contagemSuper);
  in.releaseButton("Fire");
  frames(2);
  EXPECT_EQ(fired(true), 1);

  in.touchBegan(1, {1400, 700});
  frames(2);
  in.touchEnded(1, {1400, 700});
  frames(2);
  EXPECT_EQ(fired(false), 2);

  // The on-screen button, at the lower right corner.
  auto* button = world.findObject("Disparo")->getComponent<rf::Button>();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->click());
  frames(1);
  EXPECT_EQ(fired(false), 3);
  EXPECT_EQ(world.findObject("ToqueTiro")->getComponent<ToqueTiro>()->arma.get(), gun);
}

TEST_F(JogoArmaTest, BulletsFlyRightAndAreSwitchedOffPastTheStreamersArea) {
  start();
  gun->Shoot();
  rf::GameObject* b = gun->bulletList[0].get();
  const float x0 = b->transform().position().x;
  frames(30);
  EXPECT_TRUE(b->activeSelf());
  EXPECT_NEAR(b->transform().position().x - x0, 22 * 0.5, 0.5);
  // The streamer's area ends 60 units ahead of the runner: at 22 against 6,
  // the bullet leaves it within about four seconds.
  for (int i = 0; i < 300 && b->activeSelf(); ++i) frames(1);
  EXPECT_FALSE(b->activeSelf());
  EXPECT_GT(b->transform().position().x, world.findObject("Player")->transform().position().x + 55);
}

}  // namespace

// With more than ten bullets in flight the oldest is taken back to the
// muzzle; one that had flown into the streamer's area must fly on from there
// rather than be switched off for leaving the area by the jump back.
TEST_F(JogoArmaTest, ABulletTakenBackFromTheStreamersAreaFliesOn) {
  start();
  for (int i = 0; i < 10; ++i) {
    gun->Shoot();
    frames(12);
  }
  rf::GameObject* first = gun->bulletList[0].get();
  const float runner = world.findObject("Player")->transform().position().x;
  ASSERT_TRUE(first->activeSelf());
  ASSERT_GT(first->transform().position().x, runner + 20);  // inside the streamer's area
  gun->Shoot();
  frames(10);
  EXPECT_TRUE(first->activeSelf());
  EXPECT_LT(first->transform().position().x, runner + 12);
}
