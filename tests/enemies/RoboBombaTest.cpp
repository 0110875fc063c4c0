// The bomb robot and its spawner, on the game's own templates ("Robo Bomba",
// "Robo Bomba Sorte") and controllers.
#include <cmath>
#include <map>
#include <vector>

#include "EnemiesFixture.h"
#include "enemies/InstMonster.h"
#include "enemies/RoboBomba.h"
#include "platform/Random.h"

using namespace enemytest;

namespace {

// A seed whose first draw of 1 or 2 gives `draw`.
uint64_t seedForTurn(int draw) {
  // The upper bound of range() is excluded, so each seed yields 1 or 2 and the search ends at the
  // first match. The draw has then already been used up, so the caller must seed again with the
  // result before making the robot.
  for (uint64_t s = 1;; ++s) {
    rf::Random::seed(s);
    if (rf::Random::range(1, 3) == draw) return s;
  }
}

// The robots walk between two markers, A at -2 and B at 2, and start halfway between them.
class RobotTest : public EnemiesFixture {
 protected:
  void SetUp() override {
    EnemiesFixture::SetUp();
    modelo = world.loadTemplate("Robo Bomba");
    ASSERT_NE(modelo, nullptr) << world.lastError();
    a = &world.createObject("A");
    a->transform().setPosition({-2, 0, 0});
    b = &world.createObject("B");
    b->transform().setPosition({2, 0, 0});
  }
  // A robot at the origin whose creation draws `draw` (2 keeps its heading).
  RobôBomba& robot(int draw = 2) {
    // Seeding comes right before the copy is made, so that the robot's own draw is the first one
    // taken from the generator.
    rf::Random::seed(seedForTurn(draw));
    rf::GameObject& o = world.instantiate(*modelo, {0, 0, 0}, 0);
    auto* r = o.getComponent<RobôBomba>();
    // The ends are assigned after creation, which works because the starting heading depends on
    // the draw and not on where the ends are.
    r->PontoA = a;
    r->PontoB = b;
    return *r;
  }
  static float x(const RobôBomba& r) { return r.transform().position().x; }
  static rf::Sprite& part(const RobôBomba& r, size_t i) { return *r.SpriteParts.at(i); }

  rf::GameObject* modelo = nullptr;
  rf::GameObject* a = nullptr;
  rf::GameObject* b = nullptr;
};

// chave is true while the robot heads left for PontoA. A draw of 1 turns it at once: it goes right
// at 1, chave is false, "Esquerda" is set and the gear's speed is -1.
TEST_F(RobotTest, CreationHeadsForPontoAOrTurnsAtOnceOnADrawOfOne) {
  struct Case {
    int draw;
    float vx;
    bool chave, esquerda;
  };
  for (const Case& c : {Case{2, -1, true, false}, Case{1, 1, false, true}}) {
    SCOPED_TRACE(c.draw);
    RobôBomba& r = robot(c.draw);
    EXPECT_EQ(r.Rgb->velocity().x, c.vx);
    EXPECT_EQ(r.Rgb->velocity().y, 0);
    EXPECT_EQ(r.chave, c.chave);
    EXPECT_EQ(r.tiros, 2);
    EXPECT_EQ(r.animObjeto->getBool("Esquerda"), c.esquerda);
    EXPECT_EQ(r.animGiro->getFloat("Speed"), c.esquerda ? -1 : 1);
  }
}

TEST_F(RobotTest, TheStartingTurnComesAboutHalfOfTheTime) {
  // A fixed seed makes the count the same on each run. For 400 fair draws the mean is 200 and the
  // standard deviation 10, so the limits of 160 and 240 lie four deviations out.
  rf::Random::seed(7);
  int turned = 0;
  for (int i = 0; i < 400; ++i) {
    rf::GameObject& o = world.instantiate(*modelo, {0, 0, 0}, 0);
    // A robot that turned at its creation has chave false, so the negation adds 1 for it.
    turned += !o.getComponent<RobôBomba>()->chave;
    world.destroyImmediate(o);
  }
  EXPECT_GT(turned, 160);
  EXPECT_LT(turned, 240);
}

TEST_F(RobotTest, PatrolsBetweenItsEndsTurningAtEach) {
  RobôBomba& r = robot();
  rf::GameObject& corpo = *r.gameObject().findChild("Corpo");
  std::vector<float> turns;
  float lastVx = r.Rgb->velocity().x, lo = 0, hi = 0;
  // Twelve seconds at one unit a second: the turns fall near 2, 6 and 10 seconds, and a fourth
  // would come only near 14.
  for (int i = 0; i < 60 * 12; ++i) {
    world.frame(1.0 / 60);
    const rf::Vec2 v = r.Rgb->velocity();
    // The speed must be full in every frame checked, so a turn flips the velocity at once, with no
    // frame of standing still.
    ASSERT_EQ(std::fabs(v.x), 1);
    ASSERT_EQ(v.y, 0);
    if (v.x != lastVx) {
      turns.push_back(x(r));
      // It faces the way it walks, and the gear turns the other way after each turn.
      world.frame(1.0 / 60);
      // The body is mirrored while it walks right, so a scale of 1 belongs to walking left.
      EXPECT_EQ(corpo.transform().localScale().x, v.x > 0 ? -1 : 1);
      EXPECT_EQ(r.animGiro->getFloat("Speed"), v.x > 0 ? -1 : 1);
      EXPECT_EQ(r.chave, v.x < 0);
    }
    lastVx = v.x;
    lo = std::min(lo, x(r));
    hi = std::max(hi, x(r));
  }
  // 12 units of walking: 2 to the first end, then 4 between turns.
  ASSERT_EQ(turns.size(), 3u);
  EXPECT_NEAR(turns[0], -2, 0.05);
  EXPECT_NEAR(turns[1], 2, 0.05);
  EXPECT_NEAR(turns[2], -2, 0.05);
  // A robot passes its end by a little before the turn is noticed; 0.05 allows for the distance
  // walked in a couple of steps.
  EXPECT_GT(lo, -2.05f);
  EXPECT_LT(hi, 2.05f);
}

TEST_F(RobotTest, WaitsWithoutItsEnds) {
  RobôBomba& r = robot();
  r.PontoA = nullptr;
  // At -5 the robot is already beyond the place where A stood. With that end gone it must neither
  // turn nor fail, but keep its heading.
  r.gameObject().transform().setPosition({-5, 0, 0});
  steps(10);
  EXPECT_EQ(r.Rgb->velocity().x, -1);
  EXPECT_TRUE(r.chave);
}

TEST_F(RobotTest, TwoBulletsASuperBulletOrTheRunnerBlowItUp) {
  struct Case {
    const char* name;
    std::vector<const char*> tags;
    bool blown;
    // Only plain bullets lower tiros. The super bullet and the runner blow the robot up with both
    // shots still left.
    float tiros;
  };
  const Case cases[] = {
      {"one bullet", {"Bullet"}, false, 1},           {"two bullets", {"Bullet", "Bullet"}, true, 0},
      {"a super bullet", {"SuperBullet"}, true, 2},   {"the runner", {"Player"}, true, 2},
      {"anything else", {"Coins", "chao"}, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rf::recordingSoundBackend().clear();
    RobôBomba& r = robot();
    // The turn counter is static and carries on from case to case, so it is read before the
    // contacts and compared modulo the ten entries of the pool.
    const int turnBefore = SpawnBulletController::conteExplosion;
    std::vector<rf::GameObject*> hitters;
    for (const char* tag : c.tags) {
      rf::GameObject& h = thing("Outro", tag, {0.3f, 0.5f, 0});
      hitters.push_back(&h);
      // Called by hand, so the contacts arrive one at a time and in the order of the tags.
      r.onContactEnter(collider(h));
    }
    // Every contact takes its turn of the bullet-hit explosions.
    EXPECT_EQ(SpawnBulletController::conteExplosion, (turnBefore + int(c.tags.size())) % 10);
    EXPECT_EQ(r.tiros, c.tiros);
    EXPECT_EQ(r.animObjeto->getBool("Dead"), c.blown);
    EXPECT_EQ(played("explosion"), c.blown ? 1 : 0);
    EXPECT_EQ(r.Rgb->velocity().x, c.blown ? 0 : -1);
    EXPECT_EQ(part(r, 0).visible, !c.blown);
    EXPECT_EQ(part(r, 1).visible, !c.blown);
    for (size_t i = 0; i < hitters.size(); ++i) {
      // A plain bullet is used up by its hit; the super bullet, the runner and the harmless
      // objects stay switched on.
      const bool bullet = std::string(c.tags[i]) == "Bullet";
      EXPECT_EQ(hitters[i]->activeSelf(), !bullet) << c.tags[i];
    }
    // The old objects stand where the next case puts its own, so they are removed at once to keep
    // the cases apart.
    for (auto* h : hitters) world.destroyImmediate(*h);
    world.destroyImmediate(r.gameObject());
  }
}

TEST_F(RobotTest, ABulletShowsItsHitAndFlashesTheRobotRedForAFifthOfASecond) {
  RobôBomba& r = robot();
  rf::GameObject& bala = thing("Bala", "Bullet", {0.3f, 0.5f, 0});
  r.onContactEnter(collider(bala));
  rf::GameObject* hit = SpawnBulletController::explosionBala[SpawnBulletController::conteExplosion].get();
  ASSERT_NE(hit, nullptr);
  EXPECT_TRUE(hit->activeSelf());
  // The hit is shown 0.2 to the right of the bullet: 0.3 + 0.2 = 0.5.
  EXPECT_FLOAT_EQ(hit->transform().position().x, 0.5f);
  EXPECT_FLOAT_EQ(hit->transform().position().y, 0.5f);
  const rf::Color red{1, 0, 0, 1}, white{1, 1, 1, 1};
  EXPECT_EQ(part(r, 0).tint, red);
  EXPECT_EQ(part(r, 1).tint, red);
  // The two checks close in on the end of the flash: still red after 9 steps, white again after
  // 11.
  steps(9);
  EXPECT_EQ(part(r, 0).tint, red);
  steps(2);
  EXPECT_EQ(part(r, 0).tint, white);
  EXPECT_EQ(part(r, 1).tint, white);
  EXPECT_FALSE(r.animObjeto->getBool("Dead"));
}

// The robot passes through two animation states. Its collider is off in the first and must stay
// off in the second, or the wreck would stop the runner. The "Estouro" child shows only during the
// first.
TEST_F(RobotTest, ABlownUpRobotLosesItsCollidersAndIsPassedBy) {
  RobôBomba& r = robot();
  rf::GameObject& super = thing("Super", "SuperBullet", {0.3f, 0.5f, 0});
  r.onContactEnter(collider(super));
  steps(2);
  EXPECT_EQ(r.animObjeto->currentStateName(), "Explodindo");
  EXPECT_FALSE(r.gameObject().getComponent<rf::Collider>()->enabled());
  EXPECT_TRUE(r.gameObject().findChild("Estouro")->activeSelf());
  steps(30);
  EXPECT_EQ(r.animObjeto->currentStateName(), "Destruido");
  EXPECT_FALSE(r.gameObject().findChild("Estouro")->activeSelf());
  EXPECT_FALSE(r.gameObject().getComponent<rf::Collider>()->enabled());
  // The object is left in place after the explosion; in play it goes away together with its
  // segment.
  EXPECT_FALSE(r.gameObject().isDestroying());
}

// ---------------------------------------------------------------- the spawner

class SpawnerTest : public EnemiesFixture {
 protected:
  void SetUp() override {
    EnemiesFixture::SetUp();
    rf::GameObject* t = world.loadTemplate("Robo Bomba Sorte");
    ASSERT_NE(t, nullptr) << world.lastError();
    segmento = &world.createObject("Segmento");
    segmento->transform().setPosition({10, 0, 0});
    // Switched off before the spawner is attached, so nothing is made until a test activates the
    // segment.
    segmento->setActive(false);
    spawner = &world.instantiate(*t, segmento);
    spawner->transform().setLocalPosition({4, 0, 0});
    // An unusual layer and the height of 1.7 below are there to be found again on the robot, which
    // must take both from its spawner.
    spawner->setLayer(10);
    inst = spawner->getComponent<InstMonster>();
    inst->Altura = 1.7f;
  }
  rf::GameObject* segmento = nullptr;
  rf::GameObject* spawner = nullptr;
  InstMonster* inst = nullptr;
};

// Positions are local to the segment: the spawner stands at 4 and a robot may appear up to 6 units
// to its right, so x runs from 4 to 10.
TEST_F(SpawnerTest, MakesARobotOnAboutHalfOfTheActivationsWithinItsRange) {
  rf::Random::seed(11);
  int made = 0;
  float lo = 100, hi = -100;
  for (int i = 0; i < 400; ++i) {
    segmento->setActive(true);
    // Empty on about half of the activations, when the draw decided against a robot.
    if (rf::GameObject* robo = inst->MonstroCriado.get()) {
      ++made;
      const rf::Vec3 p = robo->transform().localPosition();
      ASSERT_EQ(robo->parent(), segmento);
      ASSERT_EQ(robo->name(), "Robo Bomba(Clone)");
      ASSERT_EQ(p.x, inst->aleatorio);
      ASSERT_GE(p.x, 4);
      ASSERT_LE(p.x, 10);
      ASSERT_EQ(p.y, 1.7f);
      ASSERT_EQ(robo->layer(), 10);
      auto* r = robo->getComponent<RobôBomba>();
      ASSERT_EQ(r->PontoA.get(), spawner->findChild("A"));
      ASSERT_EQ(r->PontoB.get(), spawner->findChild("B"));
      lo = std::min(lo, p.x);
      hi = std::max(hi, p.x);
    }
    // This second reference is kept to watch the robot after the spawner's segment goes off; it
    // turns empty once the object is destroyed.
    rf::Ref<rf::GameObject> robo = inst->MonstroCriado;
    segmento->setActive(false);
    // The robot is checked after one more frame, which gives its destruction time to complete.
    world.frame(1.0 / 60);
    // A robot lives only while its segment is active.
    ASSERT_FALSE(robo);
  }
  EXPECT_GT(made, 160);
  EXPECT_LT(made, 240);
  // New places each time, over the whole range.
  EXPECT_LT(lo, 4.5f);
  // With some 200 places drawn over 6 units, one almost surely falls in the last half unit, so a
  // range cut short would show here.
  EXPECT_GT(hi, 9.5f);
}

TEST_F(SpawnerTest, ItsRobotPatrolsTheSpawnersEnds) {
  // Tries seed after seed until one makes a robot. The segment must go off first, because the
  // spawner acts when it is switched on.
  for (uint64_t s = 1; !inst->MonstroCriado; ++s) {
    segmento->setActive(false);
    rf::Random::seed(s);
    segmento->setActive(true);
  }
  rf::GameObject& robo = *inst->MonstroCriado;
  for (int i = 0; i < 60 * 15; ++i) {
    world.frame(1.0 / 60);
    // In world units the range is 10 + 4 = 14 to 20. Fifteen seconds at one unit a second allow at
    // least two turns, so both ends are put to the test.
    ASSERT_GT(robo.transform().position().x, 14 - 0.05f);
    ASSERT_LT(robo.transform().position().x, 20 + 0.05f);
  }
}

}  // namespace
