// The ship's weapons: the gun's pool and its refusals, the laser's ray,
// damage, beam and effects, a laser cut short, and the power-up's placement.

#include <cmath>
#include <string>
#include <vector>

#include "enemies/Monster.h"
#include "platform/Random.h"
#include "ship/BulletNave.h"
#include "ship/InstanciarLaser.h"
#include "ship/LaserBeam.h"
#include "ship/LaserController.h"
#include "ship/ShipFixture.h"
#include "weapons/SpawnBulletController.h"

namespace shiptest {
namespace {

// Puts the ship in the air, then fires its gun, burns targets with a laser copy, spawns power-ups
// and drags an object. The gun and the beam meet in static switches: a shot is refused while the
// beam is on or the guns are locked, so tests set or clear these before they fire. Laser tests
// build a target first, then switch the beam on and step the world, since damage and beam shape
// are worked out frame by frame. Destroyed objects need one more step before they are gone.
class ArmasNaveTest : public ShipFixture {
 protected:
  BulletNave& arma() { return *naveObject->findChild("Arma")->getComponent<BulletNave>(); }
  rf::GameObject& raio() { return *naveObject->findChild("Arma/Raio"); }
  // A laser copy at the ship's place, its beam on.
  LaserBeam& laserLigado(rf::Vec3 at) {
    rf::GameObject& copia = world.instantiate(*world.loadTemplate("Laser"), at, 0);
    LaserBeam& l = *copia.findChild("Laser")->getComponent<LaserBeam>();
    l.actvieLaser();
    return l;
  }
  // Adds the monster while its object is inactive, so its life is in place before it first becomes
  // active. The life of 100000 is far above the 630 that three frames of beam take, so the target
  // survives to be measured.
  rf::GameObject& monstro(const char* tag, rf::Vec3 at) {
    rf::GameObject& o = coisa("Alvo", tag, at);
    o.setActive(false);
    auto& m = o.addComponent<Monster>();
    m.Life = m.lifeAcaba = 100000;
    o.setActive(true);
    return o;
  }
};

// ---------------------------------------------------------------- the gun

TEST_F(ArmasNaveTest, TheGunFiresItsTenBulletsRoundRobinFromTheSecond) {
  noAr(10);
  BulletNave& a = arma();
  ASSERT_EQ(a.bulletList.size(), 10u);
  for (auto& b : a.bulletList) EXPECT_FALSE(b->activeSelf());
  // The index moves on before the bullet is taken, so the first shot uses entry 1 and entry 0
  // comes last.
  a.Shoot();
  EXPECT_EQ(a.conteBullet, 1);
  EXPECT_TRUE(a.bulletList[1]->activeSelf());
  EXPECT_EQ(rf::recordingSoundBackend().playCount("tiro"), 1);
  // Nine more shots take the index from 1 through 9 and wrap it to 0.
  for (int i = 0; i < 9; ++i) a.Shoot();
  EXPECT_EQ(a.conteBullet, 0);
  // Lets bullet 1 leave the muzzle; without this the position check below would hold even if the
  // bullet were not brought back.
  steps(3);
  a.Shoot();  // the eleventh: entry 1 again, back at the muzzle while it flies
  EXPECT_EQ(a.conteBullet, 1);
  EXPECT_FLOAT_EQ(a.bulletList[1]->transform().position().x, a.transform().position().x);
}

// The three switches before a shot, then whether a bullet leaves and whether the muzzle flash
// shows. During the climb the two differ: flash without bullet.
struct Recusa {
  const char* caso;
  bool laser, travar, climbDone;
  bool bala, flash;
};

TEST_F(ArmasNaveTest, TheGunIsRefusedByTheBeamAndTheLockAndOnlyFlashesDuringTheClimb) {
  noAr(10);
  for (Recusa r : {Recusa{"beam on", true, false, true, false, false},
                   Recusa{"guns locked", false, true, true, false, false},
                   Recusa{"climbing", false, false, false, false, true},
                   Recusa{"free", false, false, true, true, true}}) {
    LaserBeam::laserOn = r.laser;
    SpawnBulletController::travar = r.travar;
    NaveController::desButon = r.climbDone;
    // The flash stays on from an earlier shot, so it is cleared to show what this one does.
    raio().setActive(false);
    // A fired bullet moves the index by one in a ring of ten, so a changed index means that a
    // bullet left.
    const int antes = arma().conteBullet;
    arma().Shoot();
    EXPECT_EQ(arma().conteBullet != antes, r.bala) << r.caso;
    EXPECT_EQ(raio().activeSelf(), r.flash) << r.caso;
  }
}

// ---------------------------------------------------------------- the laser

TEST_F(ArmasNaveTest, TheRayBurnsFlyingMonstersAndNothingElseEveryFrameItTouchesThem) {
  for (const char* tag : {"DeadNave", "Dead"}) {
    SCOPED_TRACE(tag);
    rf::GameObject& alvo = monstro(tag, {6, 10, 0});
    laserLigado({0, 10, 0});
    steps(3);
    const float tirado = 100000 - alvo.getComponent<Monster>()->lifeAcaba;
    // Damage is per frame, not per second: three frames at 210 take 630 from the flying monster
    // and nothing from the one tagged "Dead".
    EXPECT_EQ(tirado, std::string(tag) == "DeadNave" ? 3 * 210 : 0);
    // The switch is static and would carry over to the next tag; the step after the two destroy
    // calls lets them take effect.
    LaserBeam::laserOn = false;
    world.destroy(alvo);
    world.destroy(*world.findObject("Laser(Clone)"));
    steps(1);
  }
}

TEST_F(ArmasNaveTest, TheBeamEndsOnWhatItHitsAndGrowsBackWhenTheRayIsFree) {
  rf::GameObject& alvo = monstro("DeadNave", {6, 10, 0});
  LaserBeam& l = laserLigado({0, 10, 0});
  steps(1);
  auto* linha = l.getComponent<rf::LineRenderer>();
  EXPECT_TRUE(linha->visible);
  EXPECT_FLOAT_EQ(linha->position(1).x, 5.5f);  // the box's left side
  ASSERT_NE(l.hitParticle.get(), nullptr);
  EXPECT_FLOAT_EQ(l.hitParticle->transform().position().x, 5.5f);
  ASSERT_NE(l.meltParticle.get(), nullptr);
  // The glow is stretched with the beam: a length of 5.5 gives a scale of 23.925.
  EXPECT_FLOAT_EQ(l.laserGlow->transform().localScale().y, 5.5f * 4.35f);

  // An inactive target no longer stops the ray, so the beam's goal jumps to 13.1 while the drawn
  // line restarts near its origin, at 0.786 after one frame.
  alvo.setActive(false);
  steps(1);
  EXPECT_EQ(l.hitParticle.get(), nullptr);
  EXPECT_FLOAT_EQ(l.endPos.x, 13.1f);
  // One frame of growth: 3 × (1/50 ÷ 1) of the way to 13.1.
  EXPECT_NEAR(linha->position(1).x, 13.1f * 3 * 0.02f, 1e-4f);
  seconds(0.5);
  EXPECT_FLOAT_EQ(linha->position(1).x, 13.1f);
}

TEST_F(ArmasNaveTest, TheBeamGoesOffAfterItsDurationAndRetractsToItsOrigin) {
  LaserBeam& l = laserLigado({0, 10, 0});
  // The two waits bracket a duration of four seconds: still on after 3.9, off after 4.02.
  seconds(3.9);
  EXPECT_TRUE(LaserBeam::laserOn);
  seconds(0.12);
  EXPECT_FALSE(LaserBeam::laserOn);
  EXPECT_FALSE(l.theAnimator->getBool("startLaser"));
  steps(3);
  EXPECT_FALSE(l.getComponent<rf::LineRenderer>()->visible);
  EXPECT_EQ(l.meltParticle.get(), nullptr);
  EXPECT_FALSE(l.laserGlow->activeSelf());
}

// A laser destroyed while firing (its 6 seconds, or the landing) used to
// leave the beam's switch set and the ship's gun refused for good.
TEST_F(ArmasNaveTest, ALaserDestroyedWhileFiringGivesTheGunBack) {
  noAr(10);
  laserLigado({0, 10, 0});
  steps(1);
  ASSERT_TRUE(LaserBeam::laserOn);
  player->acabouNave();  // the landing destroys "Laser"
  steps(1);
  EXPECT_FALSE(LaserBeam::laserOn);
  EXPECT_EQ(world.findObject("Laser"), nullptr);
  // Opens the climb gate, so that a refusal here could come only from the beam or the lock.
  NaveController::desButon = true;
  const int antes = arma().conteBullet;
  arma().Shoot();
  EXPECT_NE(arma().conteBullet, antes);
}

// ---------------------------------------------------------------- power-ups

TEST_F(ArmasNaveTest, PowerUpsAppearAheadOfTheRunnerInTheFlightBand) {
  // A fixed seed makes the number and heights of the power-ups the same in every run.
  rf::Random::seed(7);
  playerObject->transform().setPosition({30, 10, 0});
  rf::GameObject* modelo = world.loadTemplate("Poder");
  for (int i = 0; i < 60; ++i) {
    rf::GameObject& g = world.createObject("Gerador");
    // Kept inactive until its template is set, so the generator doesn't start without one.
    g.setActive(false);
    g.addComponent<instanciarlaser>().laserAtiva = modelo;
    g.setActive(true);
  }
  seconds(10.1);
  static std::vector<rf::GameObject*> poderes;
  world.findObjectsWithTag("PoderLaser", poderes);
  // 2 in 13 of 60 cycles, some of them repeated.
  EXPECT_GT(poderes.size(), 3u);
  EXPECT_LT(poderes.size(), 25u);
  for (rf::GameObject* p : poderes) {
    const rf::Vec3 at = p->transform().position();
    // 14 ahead of the runner's x of 30; the heights are whole numbers from 8 to 12.
    EXPECT_FLOAT_EQ(at.x, 44);
    EXPECT_GE(at.y, 8);
    EXPECT_LE(at.y, 12);
    EXPECT_EQ(at.y, std::floor(at.y));
  }
}

// ---------------------------------------------------------------- dragging

TEST_F(ArmasNaveTest, ADraggedObjectFollowsThePointerByItsSpeedUntilLetGo) {
  rf::GameObject& cam = world.createObject("Camera");
  cam.addComponent<rf::Camera>();
  rf::GameObject& o = world.createObject("Arrastado");
  o.transform().setPosition({1, 0, 0});
  auto& arrasto = o.addComponent<LaserController>();
  arrasto.speed = 10;
  rf::Camera& c = *cam.getComponent<rf::Camera>();
  const rf::Vec2 centro{400, 300}, direita{600, 300};
  // Both pointer places are turned into world points up front, so the expected offset and goal
  // come from the same camera as the drag.
  const rf::Vec2 w0 = c.screenToWorld(centro), w1 = c.screenToWorld(direita);
  in.setPointerPosition(centro);
  in.setPointerButton(true);
  steps(1);  // pressed: the offset is taken, and the first step toward pointer − offset stays put
  EXPECT_TRUE(arrasto.isDragging);
  EXPECT_FLOAT_EQ(arrasto.offset.x, w0.x - 1);
  EXPECT_FLOAT_EQ(o.transform().position().x, 1);
  in.setPointerPosition(direita);
  // The offset keeps the grab point: the goal is 1 plus the pointer's world movement, not the
  // pointer itself.
  steps(1);
  // A fifth of the way (10 × 0.02) toward where the pointer drags it.
  const float alvo = w1.x - arrasto.offset.x;
  EXPECT_NEAR(o.transform().position().x, 1 + (alvo - 1) * 0.2f, 1e-4f);
  in.setPointerButton(false);
  steps(1);
  EXPECT_FALSE(arrasto.isDragging);
  // Taken after the release, so that moving the pointer with the button up must leave this value
  // unchanged.
  const float solto = o.transform().position().x;
  in.setPointerPosition(centro);
  steps(2);
  EXPECT_FLOAT_EQ(o.transform().position().x, solto);
}

}  // namespace
}  // namespace shiptest
