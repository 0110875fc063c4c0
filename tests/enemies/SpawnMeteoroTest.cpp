// The meteor spawner: its cycles with pooled meteors or copied bees, the
// second object's distance, the small dragon one time in four, the end of its
// work, and scene data that leaves no room for a second height.
#include <cmath>
#include <vector>

#include "SkyFixture.h"
#include "enemies/SpawnMeteoro.h"
#include "platform/Random.h"

using namespace enemytest;

namespace {

class SpawnMeteoroTest : public SkyFixture {
 protected:
  SpawnMeteoro& spawnMeteoro(int cycles, bool abelhas, float low = 7.5f, float high = 14,
                             float apart = 2.5f) {
    if (!spawner) {
      spawner = &world.createObject("Spawner", segmento);
      spawner->setActive(false);
      spawner->transform().setPosition({14, 10, 0});
      follower = &spawner->addComponent<Movimentar>();
    }
    auto& s = spawner->addComponent<SpawnMeteoro>();
    bee = &world.createTemplateObject("Abelha");
    bee->transform().setPosition({0, 0, 2});
    dragon = &world.createTemplateObject("Dragon");
    s.meteoro = bee;
    s.dragon = dragon;
    s.mov = follower;
    s.tempoSpawn = 0.5f;
    s.randomMin = low;
    s.randomMax = high;
    s.intervalo = apart;
    s.QuantMeteoro = cycles;
    s.abelhas = abelhas;
    spawner->setActive(true);
    return s;
  }
  // Copies in the scene whose name starts with the template's.
  std::vector<rf::GameObject*> copies(const char* name) {
    std::vector<rf::GameObject*> out;
    for (rf::GameObject* o : world.roots())
      if (o->name() == std::string(name) + "(Clone)") out.push_back(o);
    return out;
  }
  rf::GameObject* bee = nullptr;
  rf::GameObject* dragon = nullptr;
};

TEST_F(SpawnMeteoroTest, EachCycleSendsOneOrTwoApartThenMaybeADragonAndTheLastLetsGo) {
  struct Case {
    bool abelhas;
    int cycles;
  };
  int seconds = 0, dragons = 0, cyclesSeen = 0;
  for (const Case& c : {Case{false, 1}, Case{false, 3}, Case{true, 1}, Case{true, 4}}) {
    for (uint64_t seed = 1; seed <= 10; ++seed) {
      SCOPED_TRACE(std::string(c.abelhas ? "bees" : "meteors") + ", " + std::to_string(c.cycles) +
                   " cycles, seed " + std::to_string(seed));
      rf::Random::seed(seed);
      allOff(SpawnBulletController::bulletMeteoro);
      spawner = nullptr;
      SpawnMeteoro& s = spawnMeteoro(c.cycles, c.abelhas);
      const double start = now();
      // First wait 2 s; each cycle then lasts two tempoSpawn (1 s).
      for (int cycle = 0; cycle < c.cycles; ++cycle) {
        // Each wait may end a frame late.
        const double at = 2 + cycle;
        while (s.QuantMeteoro > c.cycles - cycle - 1 && now() - start < at + 1) steps(1);
        EXPECT_NEAR(now() - start, at, 0.03 + 0.06 * cycle);
        const double placedAt = now();
        std::vector<rf::GameObject*> placed;
        if (c.abelhas) {
          placed = copies("Abelha");
        } else {
          for (auto& m : SpawnBulletController::bulletMeteoro)
            if (m->activeSelf()) placed.push_back(m.get());
        }
        ASSERT_TRUE(placed.size() == 1 || placed.size() == 2) << placed.size() << " in cycle " << cycle;
        for (rf::GameObject* o : placed) {
          const rf::Vec3 p = o->transform().position();
          EXPECT_EQ(p.x, 16);
          EXPECT_EQ(p.z, 2);  // the depth of `meteoro`, meteors too
          EXPECT_GE(p.y, 7.5f);
          EXPECT_LE(p.y, 14);
        }
        if (placed.size() == 2) {
          ++seconds;
          EXPECT_GT(std::fabs(placed[0]->transform().position().y - placed[1]->transform().position().y),
                    2.5f);
        }
        EXPECT_FALSE(s.objeto);
        EXPECT_EQ(s.QuantMeteoro, c.cycles - cycle - 1);
        ++cyclesSeen;
        // The dragon step comes tempoSpawn later.
        while (now() - placedAt < 0.55) steps(1);
        std::vector<rf::GameObject*> d = copies("Dragon");
        ASSERT_LE(d.size(), 1u);
        if (!d.empty()) {
          ++dragons;
          EXPECT_EQ(d[0]->transform().position().x, 16);
          EXPECT_EQ(d[0]->transform().position().y, s.aleatorioDragon);
          EXPECT_EQ(d[0]->transform().position().z, 0);
        }
        // Copies go 6 s after they come: none is left when the next cycle starts
        // in this test's world, where everything is removed between cycles.
        for (rf::GameObject* o : copies("Dragon")) world.destroyImmediate(*o);
        for (rf::GameObject* o : copies("Abelha")) world.destroyImmediate(*o);
        allOff(SpawnBulletController::bulletMeteoro);
        EXPECT_TRUE(follower->enabled());
      }
      while (follower->enabled() && now() - start < 2 + c.cycles + 1) steps(1);
      EXPECT_NEAR(now() - start, 2 + c.cycles, 0.03 + 0.06 * c.cycles);
      EXPECT_FALSE(follower->enabled());
      EXPECT_EQ(world.routineCount(), 0u);
      EXPECT_GT(world.reclaimRequests(), 0);
      steps(200);
      EXPECT_TRUE(copies("Abelha").empty());
      EXPECT_EQ(on(SpawnBulletController::bulletMeteoro), 0);
      world.destroyImmediate(*spawner);
    }
  }
  // About half the cycles bring a second object, about a quarter a dragon.
  EXPECT_GT(seconds, cyclesSeen / 4);
  EXPECT_LT(seconds, cyclesSeen * 3 / 4);
  EXPECT_GT(dragons, cyclesSeen / 10);
  EXPECT_LT(dragons, cyclesSeen / 2);
}

TEST_F(SpawnMeteoroTest, BeesAndDragonsGoSixSecondsAfterTheyCome) {
  rf::Random::seed(3);
  spawnMeteoro(8, true);
  int most = 0;
  for (int i = 0; i < 900; ++i) {  // the last cycle starts 9 s in
    steps(1);
    most = std::max(most, static_cast<int>(copies("Abelha").size() + copies("Dragon").size()));
  }
  EXPECT_GT(most, 0);
  EXPECT_TRUE(copies("Abelha").empty());
  EXPECT_TRUE(copies("Dragon").empty());
}

// No height of the range lies more than intervalo from the first: the second
// object is left out instead of drawing forever.
TEST_F(SpawnMeteoroTest, NoRoomForASecondHeightPlacesOne) {
  struct Case {
    float low, high, apart;
  };
  for (const Case& c : {Case{9, 9, 0}, Case{8, 10, 3}, Case{10, 8, 2}}) {
    SCOPED_TRACE(std::to_string(c.low) + " .. " + std::to_string(c.high) + ", apart " +
                 std::to_string(c.apart));
    for (uint64_t seed = 1; seed <= 8; ++seed) {
      rf::Random::seed(seed);
      allOff(SpawnBulletController::bulletMeteoro);
      spawner = nullptr;
      spawnMeteoro(1, false, c.low, c.high, c.apart);
      steps(101);
      EXPECT_EQ(on(SpawnBulletController::bulletMeteoro), 1);
      world.destroyImmediate(*spawner);
    }
  }
}

}  // namespace
