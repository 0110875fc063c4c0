// The runner's gun: the gate, taps and holds, the shot, eleven quick shots,
// and the charge lost in ship mode and at death.
#include <functional>

#include "ArmaFixture.h"
#include "support/AllocationCounter.h"

using namespace armatest;

namespace {

using GunTest = ArmaFixture;

// ---------------------------------------------------------------- the gate

struct GateCase {
  const char* what;
  std::function<void(rf::Animator&)> close;
};

const GateCase kGate[] = {
    {"dead", [](rf::Animator& a) { a.setBool("Dead", true); }},
    {"sliding", [](rf::Animator& a) { a.setBool("Slide", true); }},
    {"beforeTheRun", [](rf::Animator&) { PlayerController::inicio = true; }},
    {"shipMode", [](rf::Animator& a) { a.setBool("Fumaca", true); }},
    {"locked", [](rf::Animator&) { SpawnBulletController::travar = true; }},
};

TEST_F(GunTest, AClosedGateFiresNothingAndStartsNoCharge) {
  for (const GateCase& g : kGate) {
    SCOPED_TRACE(g.what);
    g.close(*anim);
    gun->SuperShoot();
    seconds(1.3);
    gun->Shoot();
    steps(1);
    EXPECT_EQ(ligadas(false) + ligadas(true), 0);
    EXPECT_FALSE(gun->contagemSuper);
    EXPECT_TRUE(aurasOff());
    EXPECT_FALSE(anim->getBool("Shoot"));
    EXPECT_EQ(played("tiro"), 0);
    EXPECT_EQ(gun->conte, -1);
    for (const char* f : {"Dead", "Slide", "Fumaca"}) anim->setBool(f, false);
    PlayerController::inicio = false;
    SpawnBulletController::travar = false;
  }
}

// A slide or a boss's entrance closes the gate without ending a charge: the
// charge completes meanwhile and the next allowed shot is a super bullet.
TEST_F(GunTest, AChargeGoesOnThroughAClosedGate) {
  for (const GateCase& g : {kGate[1], kGate[4]}) {
    SCOPED_TRACE(g.what);
    gun->SuperShoot();
    seconds(0.1);
    g.close(*anim);
    gun->Shoot();  // refused: the charge is not stopped
    gun->SuperShoot();
    seconds(1.2);
    EXPECT_TRUE(gun->contagemSuper);
    anim->setBool("Slide", false);
    SpawnBulletController::travar = false;
    gun->Shoot();
    EXPECT_TRUE(superBala(gun->conteSuper)->activeSelf());
    EXPECT_FALSE(gun->contagemSuper);
  }
}

TEST(GunWithoutAnimator, RefusesEverything) {
  rf::World world;
  PlayerController::inicio = false;
  rf::GameObject& b = world.createObject("Bala");
  b.setActive(false);
  auto& gun = world.createObject("Arma").addComponent<SpawnBulletController>();
  for (int i = 0; i < 10; ++i) gun.bulletList.emplace_back(&b);
  gun.SuperShoot();
  gun.Shoot();
  EXPECT_FALSE(b.activeSelf());
  EXPECT_EQ(gun.conte, -1);
}

// ---------------------------------------------------------------- taps and holds

struct HoldCase {
  const char* what;
  double held;           // seconds between the press and the release
  bool aura, auraAtiva;  // just before the release
  bool super;            // the shot is a super bullet
};

TEST_F(GunTest, ATapFiresANormalBulletAndAHoldOf115SecondsASuperBullet) {
  const HoldCase cases[] = {
      {"tap", 0, false, false, false},       {"waiting", 0.1, false, false, false},
      {"charging", 0.5, true, false, false}, {"almostCharged", 1.1, true, false, false},
      {"charged", 1.2, true, true, true},    {"heldLong", 3, true, true, true},
  };
  for (const HoldCase& c : cases) {
    SCOPED_TRACE(c.what);
    const int normal = ligadas(false), super = ligadas(true);
    gun->SuperShoot();
    seconds(c.held);
    EXPECT_EQ(aura->activeSelf(), c.aura);
    EXPECT_EQ(auraAtiva->activeSelf(), c.auraAtiva);
    EXPECT_EQ(gun->contagemSuper, c.super);
    gun->Shoot();
    EXPECT_EQ(ligadas(false), normal + !c.super);
    EXPECT_EQ(ligadas(true), super + c.super);
    EXPECT_FALSE(gun->contagemSuper);
    EXPECT_TRUE(aurasOff());
    // The charge was stopped by the shot: it does not complete later.
    seconds(1.3);
    EXPECT_FALSE(gun->contagemSuper);
    EXPECT_TRUE(aurasOff());
  }
}

TEST_F(GunTest, ANewPressStartsTheChargeAgain) {
  gun->SuperShoot();
  seconds(1);
  ASSERT_TRUE(aura->activeSelf());
  gun->SuperShoot();
  EXPECT_TRUE(aurasOff());
  seconds(1);
  EXPECT_FALSE(gun->contagemSuper);
  seconds(0.2);
  EXPECT_TRUE(gun->contagemSuper);
}

// ---------------------------------------------------------------- the shot

TEST_F(GunTest, AShotPutsTheBulletAtTheMuzzleWithSoundFlashAndPose) {
  const int flashes = played("flash");
  gun->Shoot();
  rf::GameObject* b = bala(0);
  EXPECT_TRUE(b->activeSelf());
  EXPECT_EQ(b->transform().position(), muzzle());
  EXPECT_TRUE(anim->getBool("Shoot"));
  EXPECT_EQ(played("tiro"), 1);
  EXPECT_EQ(played("flash"), flashes + 1);
  // Its mover gives it its speed in the next physics step.
  steps(1);
  EXPECT_EQ(b->getComponent<rf::Body>()->velocity(), (rf::Vec2{20, 0}));
  EXPECT_GT(b->transform().position().x, muzzle().x);

  // A second shot restarts the flash that is still on.
  gun->Shoot();
  EXPECT_EQ(played("flash"), flashes + 2);
  EXPECT_EQ(played("tiro"), 2);
}

// Each shot sets "Shoot" and clears it 0.4 s later, even while a later
// shot's pose still runs.
TEST_F(GunTest, TheShotPoseEndsFourTenthsAfterEachShot) {
  gun->Shoot();
  seconds(0.2);
  gun->Shoot();
  seconds(0.16);
  EXPECT_TRUE(anim->getBool("Shoot"));
  seconds(0.06);
  EXPECT_FALSE(anim->getBool("Shoot"));
  anim->setBool("Shoot", true);
  seconds(0.2);
  EXPECT_FALSE(anim->getBool("Shoot"));
}

TEST_F(GunTest, TheEleventhQuickShotTakesTheFirstBulletBackToTheMuzzle) {
  for (int i = 0; i < 10; ++i) {
    gun->Shoot();
    steps(1);
  }
  EXPECT_EQ(ligadas(false), 10);
  rf::GameObject* first = bala(0);
  ASSERT_GT(first->transform().position().x, muzzle().x + 1);
  gun->Shoot();
  EXPECT_EQ(first->transform().position(), muzzle());
  EXPECT_EQ(gun->conte, 0);
  // Its velocity is what it was: it flies on at once.
  steps(1);
  EXPECT_NEAR(first->transform().position().x, muzzle().x + 20 * kStep, 1e-4);
  EXPECT_EQ(played("tiro"), 11);
}

// Steady play: shots, charges and pooled explosions restarted in turn reuse
// what the first rounds made.
TEST_F(GunTest, ShotsAndRestartedPoolObjectsAllocateNothingOnceWarm) {
  auto round = [&] {
    for (int i = 0; i < 12; ++i) {
      gun->Shoot();
      rf::GameObject* e = SpawnBulletController::poolExplosionBala();
      e->setActive(false);
      e->setActive(true);
      steps(1);
    }
    gun->SuperShoot();
    seconds(1.2);
    gun->Shoot();
    steps(1);
  };
  for (int i = 0; i < 3; ++i) round();  // each super bullet once: the object indexes know them all
  rftest::AllocationCounter count;
  round();
  EXPECT_EQ(count.count(), 0);
}

// ---------------------------------------------------------------- ship mode and death

TEST_F(GunTest, ShipModeAndDeathEndTheChargeInAnyState) {
  for (const char* flag : {"Fumaca", "Dead"}) {
    for (double held : {0.1, 0.5, 1.3}) {
      SCOPED_TRACE(std::string(flag) + " after " + std::to_string(held));
      gun->SuperShoot();
      seconds(held);
      anim->setBool("Shoot", true);
      anim->setBool(flag, true);
      steps(1);
      EXPECT_FALSE(gun->contagemSuper);
      EXPECT_TRUE(aurasOff());
      EXPECT_TRUE(anim->getBool("Shoot"));  // the pose is not the frame step's business
      anim->setBool(flag, false);
      seconds(1.3);  // the charge routine is gone too
      EXPECT_FALSE(gun->contagemSuper);
      gun->Shoot();
      EXPECT_EQ(ligadas(true), 0);
    }
  }
}

// ---------------------------------------------------------------- creation

class GunAfterABoss : public ArmaFixture {
  void prepare() override { SpawnBulletController::travar = true; }
};

TEST_F(GunAfterABoss, CreationUnlocksTheGun) {
  EXPECT_FALSE(SpawnBulletController::travar);
  EXPECT_FALSE(gun->contagemSuper);
  gun->Shoot();
  EXPECT_EQ(ligadas(false), 1);
}

}  // namespace
