// Things that go off: the falling bomb, the ship's mine and the ground mine,
// with the shared explosion pool free or busy.
#include <string>
#include <vector>

#include "EnemiesFixture.h"
#include "enemies/Bomba.h"
#include "enemies/Mina.h"
#include "enemies/MinaChao.h"

using namespace enemytest;

namespace {

// Sets off the bomb and the two mines, mostly by direct calls to onContactEnter and once by a real
// fall. Their explosions come from the static pools in SpawnBulletController, where an entry is
// free while it is switched off. The tests make the pool busy by switching on all four entries and
// read the result with explosionsOn(). A hazard that finds no free explosion still goes off, just
// without one. The pool outlives the passes of a loop, so what one pass leaves on counts in the
// next.
class MinesTest : public EnemiesFixture {
 protected:
  rf::GameObject& copy(const char* name, rf::Vec3 at) {
    rf::GameObject* t = world.loadTemplate(name);
    EXPECT_NE(t, nullptr) << world.lastError();
    return world.instantiate(*t, at, 0);
  }
  void fillExplosions() {
    for (auto& e : SpawnBulletController::explosion) e->setActive(true);
  }
};

TEST_F(MinesTest, ABombGoesOffWhenShotOrOnTheGround) {
  struct Case {
    const char* tag;
    bool goesOff, otherSwitchedOff;
  };
  // The floor sets the bomb off but stays on, while a shot is used up. The ship's bullet does
  // nothing to a bomb.
  for (const Case& c :
       {Case{"Bullet", true, true}, Case{"SuperBullet", true, true}, Case{"chao", true, false},
        Case{"Player", false, false}, Case{"BulletNave", false, false}}) {
    SCOPED_TRACE(c.tag);
    for (bool busy : {false, true}) {
      SCOPED_TRACE(busy ? "every explosion busy" : "explosions free");
      // The pass before may have left one or all four explosions on.
      for (auto& e : SpawnBulletController::explosion) e->setActive(false);
      if (busy) fillExplosions();
      rf::GameObject& bomba = copy("Bomba", {3, 4, 0});
      rf::GameObject& outro = thing("Outro", c.tag, {3, 3.5f, 0});
      bomba.getComponent<Bomba>()->onContactEnter(collider(outro));
      // Going off shows first in the animator's flag; the bomb itself is switched off later, as
      // the falling test checks.
      EXPECT_EQ(bomba.getComponent<rf::Animator>()->getBool("Explodir"), c.goesOff);
      EXPECT_EQ(outro.activeSelf(), !c.otherSwitchedOff);
      // A busy pool stays at 4 even when the bomb goes off; a free one gives 1 for a shot and 0
      // for the runner.
      EXPECT_EQ(explosionsOn(), busy ? 4 : c.goesOff ? 1 : 0);
      if (c.goesOff && !busy) {
        // With the pool cleared the first entry is taken. It appears at the bomb's centre, y 4,
        // not at the other object's 3.5.
        const rf::Vec3 p = SpawnBulletController::explosion[0]->transform().position();
        EXPECT_EQ(p.x, 3);
        EXPECT_EQ(p.y, 4);
      }
      world.destroyImmediate(bomba);
      world.destroyImmediate(outro);
    }
  }
}

TEST_F(MinesTest, AFallingBombBlowsUpOnTheFloorAndLeavesThePlay) {
  rf::GameObject& chao = thing("Chao", "chao", {0, -1, 0}, {20, 2});
  // thing() makes triggers; the floor has to be solid for the bomb to land on it.
  chao.getComponent<rf::Collider>()->setTrigger(false);
  // A Ref, so that the end of the test can tell a bomb switched off from one destroyed.
  rf::Ref<rf::GameObject> bomba(&copy("Bomba", {0, 4, 0}));
  int frames = 0;
  // The limit of 600 frames, ten seconds, ends the loop if the bomb never goes off.
  while (explosionsOn() == 0 && frames < 600) {
    world.frame(1.0 / 60);
    ++frames;
  }
  ASSERT_EQ(explosionsOn(), 1);
  // It falls slowly: about two seconds for the 3.6 units down to the floor.
  EXPECT_GT(frames, 60);
  EXPECT_LT(frames, 180);
  // The floor's top is at -1 + 2 / 2 = 0, so 0.4 is the height of the bomb's centre as it touches
  // down.
  EXPECT_NEAR(SpawnBulletController::explosion[0]->transform().position().y, 0.4f, 0.15f);
  steps(30);
  ASSERT_TRUE(bomba);
  EXPECT_FALSE(bomba->activeSelf());
  // Lying on the floor must not take a second explosion from the pool.
  EXPECT_EQ(explosionsOn(), 1);
}

TEST_F(MinesTest, TheShipMineTakesTwoShipBulletsOrTheShip) {
  rf::GameObject& mina = copy("Mina", {5, 5, 0});
  auto* m = mina.getComponent<Mina>();
  rf::GameObject& primeira = thing("Bala", "BulletNave", {4.6f, 5.1f, 0});
  m->onContactEnter(collider(primeira));
  EXPECT_EQ(m->contador, 1);
  EXPECT_TRUE(mina.activeSelf());
  EXPECT_FALSE(primeira.activeSelf());
  EXPECT_EQ(explosionsOn(), 0);
  // conteExplosion is the index of the small hit explosion just used.
  rf::GameObject* hit = SpawnBulletController::explosionBala[SpawnBulletController::conteExplosion].get();
  EXPECT_TRUE(hit->activeSelf());
  // The hit shows halfway between mine and bullet: (5 + 4.6) / 2 = 4.8.
  EXPECT_FLOAT_EQ(hit->transform().position().x, 4.8f);

  rf::GameObject& segunda = thing("Bala", "BulletNave", {4.5f, 4.9f, 0});
  m->onContactEnter(collider(segunda));
  EXPECT_EQ(m->contador, 2);
  EXPECT_FALSE(mina.activeSelf());
  ASSERT_EQ(explosionsOn(), 1);
  EXPECT_EQ(m->ex.get(), SpawnBulletController::explosion[0].get());
  // The final explosion stands where the bullet was, not halfway as the small hit did.
  EXPECT_FLOAT_EQ(m->ex->transform().position().x, 4.5f);
  EXPECT_FLOAT_EQ(m->ex->transform().position().y, 4.9f);

  rf::GameObject& outra = copy("Mina", {5, 5, 0});
  rf::GameObject& nave = thing("Nave", "Nave", {4.2f, 5.3f, 0});
  outra.getComponent<Mina>()->onContactEnter(collider(nave));
  EXPECT_FALSE(outra.activeSelf());
  EXPECT_TRUE(nave.activeSelf());
  ASSERT_EQ(explosionsOn(), 2);
  // The first mine's explosion is still on, so this one gets the next entry.
  EXPECT_FLOAT_EQ(SpawnBulletController::explosion[1]->transform().position().x, 4.2f);
}

TEST_F(MinesTest, TheShipMineGoesWithEveryExplosionBusy) {
  fillExplosions();
  rf::GameObject& mina = copy("Mina", {5, 5, 0});
  rf::GameObject& nave = thing("Nave", "Nave", {5, 5, 0});
  mina.getComponent<Mina>()->onContactEnter(collider(nave));
  EXPECT_FALSE(mina.activeSelf());
  EXPECT_EQ(mina.getComponent<Mina>()->ex.get(), nullptr);
}

TEST_F(MinesTest, TheGroundMineGoesOffUnderTheRunnerOnly) {
  for (bool busy : {false, true}) {
    SCOPED_TRACE(busy ? "every explosion busy" : "explosions free");
    if (busy) fillExplosions();
    rf::GameObject& mina = copy("Mina Chao", {8, 0, 0});
    auto* m = mina.getComponent<MinaChao>();
    // The same mine meets all four tags before the runner, so none of them may use it up.
    for (const char* tag : {"Bullet", "SuperBullet", "chao", "Dead"}) {
      rf::GameObject& outro = thing("Outro", tag, {8, 0.2f, 0});
      m->onContactEnter(collider(outro));
      EXPECT_TRUE(mina.activeSelf()) << tag;
      EXPECT_TRUE(outro.activeSelf()) << tag;
    }
    EXPECT_TRUE(m->sprite->enabled());
    rf::GameObject& runner = thing("Player", "Player", {7.8f, 0.65f, 0});
    m->onContactEnter(collider(runner));
    EXPECT_FALSE(mina.activeSelf());
    EXPECT_FALSE(m->sprite->enabled());
    EXPECT_TRUE(runner.activeSelf());
    EXPECT_EQ(explosionsOn(), busy ? 4 : 1);
    if (!busy) {
      ASSERT_NE(m->ex.get(), nullptr);
      // The explosion appears at the runner's position, 7.8, and not at the mine's 8.
      EXPECT_FLOAT_EQ(m->ex->transform().position().x, 7.8f);
      EXPECT_FLOAT_EQ(m->ex->transform().position().y, 0.65f);
      m->ex->setActive(false);
    }
  }
}

}  // namespace
