// The hinged weight, the saw, the spiked ball, the slanted fireball and the
// planet.
#include <cmath>
#include <string>
#include <vector>

#include "EnemiesFixture.h"
#include "enemies/BolaFogoInclinada.h"
#include "enemies/Despregar.h"
#include "enemies/Planetas.h"
#include "enemies/Saw.h"
#include "enemies/SpikeBall.h"
#include "platform/HingeJoint.h"
#include "platform/Log.h"

using namespace enemytest;

namespace {

// Puts each trap in a small world and reads back its body, animator or sprites. Some traps are
// copies of game templates, others are a bare component on an object built in the test. Contacts
// are made by handing a tagged collider straight to onContactEnter, so they don't wait for physics
// to find a touch. The running speed comes in through the static PlayerController::SpeedGlobal,
// which the fixture puts back to 0 around each test.
class TrapsTest : public EnemiesFixture {
 protected:
  // The name has to be a template that loads, since it is dereferenced right after the check.
  // ASSERT can't be used here because it needs a function that returns void.
  rf::GameObject& copy(const char* name, rf::Vec3 at) {
    rf::GameObject* t = world.loadTemplate(name);
    EXPECT_NE(t, nullptr) << world.lastError();
    return world.instantiate(*t, at, 0);
  }
};

TEST_F(TrapsTest, AShotReleasesTheHingedWeightOnce) {
  rf::GameObject& peso = *copy("Peso Pendurado", {0, 5, 0}).findChild("Peso");
  auto* d = peso.getComponent<Despregar>();
  steps(50);
  // Held: it hangs from its hinge.
  EXPECT_NEAR(peso.transform().position().y, 5, 0.05);
  rf::GameObject& runner = thing("Player", "Player", {0, 4, 0});
  d->onContactEnter(collider(runner));
  // The runner's touch leaves the hinge on, so the tag decides the release and not the contact
  // itself.
  EXPECT_TRUE(d->hidle->enabled());

  rf::GameObject& bala = thing("Bala", "Bullet", {0, 4, 0});
  d->onContactEnter(collider(bala));
  EXPECT_FALSE(d->hidle->enabled());
  EXPECT_FALSE(bala.activeSelf());
  EXPECT_EQ(played("chain-snap"), 1);
  steps(50);
  EXPECT_LT(peso.transform().position().y, 2);

  // Released: bullets pass it by.
  rf::GameObject& super = thing("Super", "SuperBullet", {0, 1, 0});
  d->onContactEnter(collider(super));
  EXPECT_TRUE(super.activeSelf());
  EXPECT_EQ(played("chain-snap"), 1);
}

TEST_F(TrapsTest, TheSawSpinsWithTheRun) {
  rf::GameObject& serra = copy("Serra", {0, 0, 0});
  auto* anim = serra.getComponent<Saw>()->anim.get();
  rf::Sprite* girando = serra.findChild("Lamina")->getComponent<rf::Sprite>();
  rf::Sprite* parada = serra.findChild("Lamina Parada")->getComponent<rf::Sprite>();
  // The 0 sits between moving speeds, so the saw has to change to its still picture and back
  // again.
  for (float speed : {6.0f, 9.0f, 0.0f, 7.5f}) {
    SCOPED_TRACE(speed);
    PlayerController::SpeedGlobal = speed;
    steps(2);
    // The animator gets the running speed negated: 6 gives -6. For 0 it may be -0, which compares
    // equal.
    EXPECT_EQ(anim->getFloat("Speed"), -speed);
    EXPECT_EQ(girando->visible, speed > 0);
    EXPECT_EQ(parada->visible, speed == 0);
  }
}

TEST_F(TrapsTest, TheSpikedBallTakesItsSpeedWhenSwitchedOn) {
  PlayerController::SpeedGlobal = 8;
  rf::GameObject& bola = copy("Bola de Espinhos", {10, 0.55f, 0});
  auto* s = bola.getComponent<SpikeBall>();
  // Minus a quarter of the running speed: 8 gives -2 here, and 6 gives -1.5 at the end.
  EXPECT_EQ(s->speedFim, -2);
  EXPECT_EQ(s->rgb->velocity().x, -2);
  EXPECT_EQ(s->rgb->velocity().y, 0);
  PlayerController::SpeedGlobal = 6;
  steps(25);
  EXPECT_EQ(s->rgb->velocity().x, -2);
  // 25 steps make half a second, so -2 takes the ball from 10 to 9; following the new speed it
  // would only reach 9.25.
  EXPECT_NEAR(bola.transform().position().x, 9, 1e-3);
  bola.setActive(false);
  // Switching on is what reads the running speed again.
  bola.setActive(true);
  EXPECT_EQ(s->rgb->velocity().x, -1.5f);
}

TEST_F(TrapsTest, TheSlantedFireballStartsAlongItsLine) {
  struct Case {
    float angulo, velocity, vx, vy;
  };
  // velocity is the horizontal speed and the vertical one is velocity * tan(angulo): -4 * tan(-30)
  // = 2.3094. The speed along the line is therefore greater than velocity unless the angle is 0.
  for (const Case& c :
       {Case{45, 3, 3, 3}, Case{-30, -4, -4, 2.3094f}, Case{0, 5, 5, 0}, Case{30, -2, -2, -1.1547f}}) {
    SCOPED_TRACE(c.angulo);
    rf::GameObject& o = world.createObject("Bola");
    // Kept off until the fields are filled in, because the launch happens at switch-on.
    o.setActive(false);
    auto& body = o.addComponent<rf::Body>();
    body.setGravityScale(0);
    auto& f = o.addComponent<BolaFogoInclinada>();
    f.rgb = &body;
    f.angulo = c.angulo;
    f.velocity = c.velocity;
    o.setActive(true);
    EXPECT_NEAR(body.velocity().x, c.vx, 1e-4);
    EXPECT_NEAR(body.velocity().y, c.vy, 1e-4);
    EXPECT_NEAR(o.transform().rotation(), c.angulo, 1e-4);
    steps(1);
    EXPECT_NEAR(body.velocity().y, c.vy, 1e-4);
  }
}

TEST_F(TrapsTest, AFireballWithoutAFiniteSlantIsNotLaunched) {
  // 135 degrees has a finite tangent, -1, and is refused all the same, so a finite result alone
  // doesn't make an angle valid.
  for (float angulo : {90.0f, -90.0f, 135.0f, 1e30f}) {
    SCOPED_TRACE(angulo);
    rf::LogCapture log;
    rf::GameObject& o = world.createObject("Bola");
    o.setActive(false);
    auto& body = o.addComponent<rf::Body>();
    body.setGravityScale(0);
    auto& f = o.addComponent<BolaFogoInclinada>();
    f.rgb = &body;
    f.angulo = angulo;
    f.velocity = 3;
    o.setActive(true);
    steps(1);
    EXPECT_EQ(body.velocity().x, 0);
    EXPECT_EQ(body.velocity().y, 0);
    // One line even after a further step: the complaint comes once, not every frame.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("Bola: BolaFogoInclinada.angulo"), std::string::npos) << log.lines()[0];
  }
}

TEST_F(TrapsTest, ThePlanetDriftsAFrameAtATimeAndJumpsAheadWhenTouched) {
  struct Case {
    float speed, velocity, perFrame;
  };
  // The drift per frame is speed * velocity / 100: 6 * 5 gives 0.3 and 9 * -2 gives -0.18.
  for (const Case& c : {Case{6, 5, 0.3f}, Case{9, -2, -0.18f}, Case{0, 5, 0}}) {
    SCOPED_TRACE(c.velocity);
    PlayerController::SpeedGlobal = c.speed;
    rf::GameObject& o = world.createObject("Planeta");
    auto& p = o.addComponent<Planetas>();
    p.velocity = c.velocity;
    for (int i = 0; i < 10; ++i) world.frame(1.0 / 60);
    EXPECT_NEAR(o.transform().localPosition().x, 10 * c.perFrame, 1e-4);
    // A slow frame moves it no further than a quick one.
    world.frame(0.3);
    EXPECT_NEAR(o.transform().localPosition().x, 11 * c.perFrame, 1e-4);
    world.destroyImmediate(o);
  }
  PlayerController::SpeedGlobal = 6;
  rf::GameObject& o = world.createObject("Planeta");
  auto& p = o.addComponent<Planetas>();
  p.velocity = 5;
  // With time stopped the drift is nil, so the distance measured below comes from the touches
  // alone.
  rf::setTimeScale(0);
  steps(5);
  EXPECT_EQ(o.transform().localPosition().x, 0);
  for (const char* tag : {"Player", "Nave", "Bullet", "Dead"})
    p.onContactEnter(collider(thing("Outro", tag)));
  // Four touches make 200, which works out at 50 each, with four different tags and the clock
  // stopped.
  EXPECT_EQ(o.transform().localPosition().x, 200);
}

}  // namespace
