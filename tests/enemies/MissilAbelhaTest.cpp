// The two movers of the flying hazards: a missile or meteor keeps the speed
// the running speed gave it and blows up on the ship only; a bee zig-zags.
#include <vector>

#include "SkyFixture.h"
#include "enemies/Abelha.h"
#include "enemies/Missil.h"

using namespace enemytest;

namespace {

// Tests two components that set their own body's velocity. A Missil takes its speed times the
// running speed when switched on, holds that until something disturbs the body, and then takes the
// running speed of that moment. Touching the ship switches it off and takes an explosion from the
// pool that its object's name selects. An Abelha turns the vertical part of vec on a timer, and
// the body follows one physics step later. The motion tests fill in the fields while the object is
// off, because switching it on starts the movement.
class MissilTest : public SkyFixture {};

TEST_F(MissilTest, ItKeepsTheSpeedItWasGivenUntilSomethingPushesIt) {
  struct Case {
    float speed, atLaunch, later;
  };
  // The first case launches at -1.2 * 6 = -7.2, keeps that while the run goes at 9, and takes -1.2
  // * 9 = -10.8 once pushed.
  for (const Case& c : {Case{-1.2f, 6, 9}, Case{-0.5f, 7.5f, 6}, Case{0, 6, 8}}) {
    SCOPED_TRACE("speed " + std::to_string(c.speed));
    rf::GameObject& o = world.createObject("Missil(Clone)");
    o.setActive(false);
    auto& body = o.addComponent<rf::Body>();
    body.setGravityScale(0);
    o.addComponent<Missil>().speed = c.speed;
    // Has to come before the switch-on, which reads it.
    PlayerController::SpeedGlobal = c.atLaunch;
    o.setActive(true);
    steps(3);
    EXPECT_FLOAT_EQ(body.velocity().x, c.speed * c.atLaunch);
    EXPECT_EQ(body.velocity().y, 0);
    PlayerController::SpeedGlobal = c.later;
    steps(3);
    EXPECT_FLOAT_EQ(body.velocity().x, c.speed * c.atLaunch) << "undisturbed, the first speed stays";
    // The push changes both axes, so even the missile with speed 0 is disturbed and has to be
    // brought back to rest.
    body.setVelocity({c.speed * c.atLaunch + 1, 2});
    steps(1);
    EXPECT_FLOAT_EQ(body.velocity().x, c.speed * c.later);
    EXPECT_EQ(body.velocity().y, 0);
    world.destroyImmediate(o);
  }
}

TEST_F(MissilTest, OnlyTheShipBlowsItUpWithTheExplosionOfItsKind) {
  struct Case {
    const char* name;
    const char* tag;
    bool switchedOff;
    int explosions, meteorExplosions;
  };
  // The name picks the pool and the tag decides whether it goes off: an unknown name is still
  // switched off by the ship, but shows no explosion.
  for (const Case& c :
       {Case{"Missil(Clone)", "Nave", true, 1, 0}, Case{"Meteoro(Clone)", "Nave", true, 0, 1},
        Case{"Outro(Clone)", "Nave", true, 0, 0}, Case{"Missil(Clone)", "Player", false, 0, 0},
        Case{"Meteoro(Clone)", "Bullet", false, 0, 0}, Case{"Missil(Clone)", "BulletNave", false, 0, 0}}) {
    SCOPED_TRACE(std::string(c.name) + " against " + c.tag);
    // An explosion left on by the case before would be counted in this one.
    allOff(SpawnBulletController::explosion);
    allOff(SpawnBulletController::explosionMeteoro);
    rf::GameObject& o = world.createObject(c.name);
    auto& m = o.addComponent<Missil>();
    rf::GameObject& outro = thing("Outro", c.tag, {3, 9, 0});
    m.onContactEnter(collider(outro));
    EXPECT_EQ(o.activeSelf(), !c.switchedOff);
    EXPECT_EQ(on(SpawnBulletController::explosion), c.explosions);
    EXPECT_EQ(on(SpawnBulletController::explosionMeteoro), c.meteorExplosions);
    // ex stays empty when no explosion was taken. Otherwise it stands at the ship's (3, 9), not at
    // the missile, which was never moved there.
    if (rf::GameObject* e = m.ex.get()) {
      EXPECT_EQ(e->transform().position().x, 3);
      EXPECT_EQ(e->transform().position().y, 9);
    }
    EXPECT_TRUE(outro.activeSelf());
    world.destroyImmediate(o);
    world.destroyImmediate(outro);
  }
}

TEST_F(MissilTest, WithEveryExplosionBusyItStillGoesOff) {
  for (auto& e : SpawnBulletController::explosion) e->setActive(true);
  rf::GameObject& o = world.createObject("Missil(Clone)");
  auto& m = o.addComponent<Missil>();
  m.onContactEnter(collider(thing("Nave", "Nave")));
  EXPECT_FALSE(o.activeSelf());
  EXPECT_FALSE(m.ex);
}

TEST_F(MissilTest, TheGameTemplatesFlyTowardsTheRunnerAndCarryTheTag) {
  PlayerController::SpeedGlobal = 6;
  for (rf::GameObject* o :
       {SpawnBulletController::bulletMissil[0].get(), SpawnBulletController::bulletMeteoro[0].get()}) {
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->tag(), "Missil");
    o->setActive(true);
    steps(2);
    // With a running speed of 6 this asks for a speed factor below about -0.48, negative being
    // towards the runner.
    EXPECT_LT(o->getComponent<rf::Body>()->velocity().x, -2.9f) << o->name();
  }
}

class AbelhaTest : public SkyFixture {};

// The vertical velocity (vec, which the body takes in every physics step) turns after tempo, again after
// tempo, then every 0.5 s.
TEST_F(AbelhaTest, ItTurnsAfterTempoTwiceThenEveryHalfSecond) {
  struct Case {
    float tempo;
    std::vector<double> turns;
  };
  // With tempo 0.3 the turns fall at 0.3 and 0.6, then 0.5 apart: 1.1, 1.6, 2.1.
  for (const Case& c : {Case{0.3f, {0.3, 0.6, 1.1, 1.6, 2.1}}, Case{1, {1, 2, 2.5, 3}}}) {
    SCOPED_TRACE("tempo " + std::to_string(c.tempo));
    rf::GameObject& o = world.createObject("Abelha(Clone)");
    o.setActive(false);
    auto& body = o.addComponent<rf::Body>();
    body.setGravityScale(0);
    auto& a = o.addComponent<Abelha>();
    a.tempo = c.tempo;
    a.vec = {-2, 3};
    const double start = now();
    o.setActive(true);
    std::vector<double> turns;
    // Has to equal the starting vec.y, or the first frame would be taken for a turn.
    float last = 3;
    // Runs 0.1 s past the last expected turn: room for a late one, but too short for the next,
    // which is 0.5 s away.
    while (now() - start < c.turns.back() + 0.1) {
      steps(1);
      if (a.vec.y != last) turns.push_back(now() - start);
      last = a.vec.y;
    }
    ASSERT_EQ(turns.size(), c.turns.size());
    steps(1);  // the body takes vec in the next physics step
    EXPECT_EQ(body.velocity().x, -2);
    EXPECT_EQ(body.velocity().y, a.vec.y);
    for (size_t i = 0; i < turns.size(); ++i)
      EXPECT_NEAR(turns[i], c.turns[i], 0.05) << "turn " << i;  // a frame or two late at most
    // The bee overwrites its own tempo, so the value set at the start is gone after the early
    // turns.
    EXPECT_EQ(a.tempo, 0.5f);
    world.destroyImmediate(o);
  }
}

}  // namespace
