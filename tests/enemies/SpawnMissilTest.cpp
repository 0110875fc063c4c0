// The missile spawner: arming, warnings one second ahead of each wave, the
// waves' heights, the markers handed out in turn, the end of its work, the
// ship's loss, and a pool with no missile left.
#include <algorithm>
#include <cmath>
#include <vector>

#include "SkyFixture.h"
#include "enemies/SpawnMissil.h"
#include "platform/Random.h"
#include "support/AllocationCounter.h"

using namespace enemytest;

namespace {

class SpawnMissilTest : public SkyFixture {
 protected:
  SpawnMissil& spawnMissil(int waves, float tempoSpawn) {
    auto& s = spawner->addComponent<SpawnMissil>();
    s.Aviso = &world.createTemplateObject("Aviso");
    s.NumeroMissil = waves;
    s.tempoSpawn = tempoSpawn;
    follower->setEnabled(false);
    spawner->setActive(true);
    return s;
  }
  int markersOn(const SpawnMissil& s) { return on(s.avisList); }
};

TEST_F(SpawnMissilTest, WavesAreAnnouncedOneSecondAheadAndTheSpawnerLetsGoWhenDone) {
  struct Case {
    float tempoSpawn;
    double firstWarning, firstLaunch;  // game seconds after the switch-on
  };
  for (const Case& c : {Case{2, 3, 4}, Case{1.5f, 2.5, 3.5}, Case{0.5f, 2, 2.5}}) {
    SCOPED_TRACE("tempoSpawn " + std::to_string(c.tempoSpawn));
    allOff(SpawnBulletController::bulletMissil);
    spawner = &world.createObject("Spawner", segmento);
    spawner->setActive(false);
    spawner->transform().setPosition({14, 10, 0});
    follower = &spawner->addComponent<Movimentar>();
    const double start = now();
    const int reclaimed = world.reclaimRequests();
    SpawnMissil& s = spawnMissil(3, c.tempoSpawn);
    EXPECT_TRUE(follower->enabled());
    for (auto& a : s.avisList) {
      ASSERT_TRUE(a);
      EXPECT_FALSE(a->activeSelf());
      EXPECT_EQ(a->parent(), segmento);
    }
    // A warning moves the marker index on; a launch moves the wave number on.
    std::vector<double> warnings, launches;
    std::vector<int> announced, launched;
    int lastAviso = s.conteAviso, lastCont = s.cont, lastMissiles = 0;
    double letGo = -1;
    while (now() - start < 12) {
      steps(1);
      const int missiles = on(SpawnBulletController::bulletMissil);
      if (s.cont != lastCont) {
        launches.push_back(now() - start);
        launched.push_back(missiles - lastMissiles);
      }
      if (s.conteAviso != lastAviso) {
        warnings.push_back(now() - start);
        announced.push_back(s.conta);
        // The last wave's markers are off by now unless waves come faster than a second.
        if (c.tempoSpawn > 1) {
          EXPECT_EQ(markersOn(s), s.conta);
        }
      }
      if (letGo < 0 && !follower->enabled()) letGo = now() - start;
      lastAviso = s.conteAviso;
      lastCont = s.cont;
      lastMissiles = missiles;
    }
    ASSERT_EQ(warnings.size(), 3u);
    ASSERT_EQ(launches.size(), 3u);
    EXPECT_NEAR(warnings[0], c.firstWarning, 0.03);
    EXPECT_NEAR(launches[0], c.firstLaunch, 0.03);
    for (size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE("wave " + std::to_string(i));
      EXPECT_NEAR(launches[i] - warnings[i], std::min(1.0f, c.tempoSpawn), 0.03);
      EXPECT_EQ(launched[i], announced[i]);
      EXPECT_TRUE(announced[i] == 2 || announced[i] == 3);
      if (i > 0) {
        EXPECT_NEAR(launches[i] - launches[i - 1], c.tempoSpawn, 0.03);
      }
    }
    EXPECT_EQ(s.cont, 4);
    EXPECT_NEAR(letGo, launches[2] + 2, 0.03);
    EXPECT_EQ(world.reclaimRequests() - reclaimed, 1) << "once, not in every frame after the last wave";
    EXPECT_EQ(markersOn(s), 0);
  }
}

TEST_F(SpawnMissilTest, MissilesStartThreeAheadOfTheSpawnerAtTheMarkedHeights) {
  SpawnMissil& s = spawnMissil(1, 2);
  while (s.cont == 1) steps(1);
  std::vector<float> heights;
  for (auto& m : SpawnBulletController::bulletMissil) {
    if (!m->activeSelf()) continue;
    EXPECT_NEAR(m->transform().position().x, 17, 0.5f);  // it has flown one step at most
    heights.push_back(m->transform().position().y);
  }
  std::vector<float> marked = s.aleatorio;
  std::sort(heights.begin(), heights.end());
  std::sort(marked.begin(), marked.end());
  EXPECT_EQ(heights, marked);
}

TEST_F(SpawnMissilTest, TwoMissilesFlyApartAndThreeAtTheFixedHeights) {
  SpawnMissil& s = spawnMissil(100000, 0.05f);
  int twos = 0, threes = 0, lastAviso = s.conteAviso;
  for (int frame = 0; frame < 3000; ++frame) {
    steps(1);
    allOff(SpawnBulletController::bulletMissil);
    if (s.conteAviso == lastAviso) continue;
    lastAviso = s.conteAviso;
    SCOPED_TRACE("frame " + std::to_string(frame));
    ASSERT_EQ(s.aleatorio.size(), static_cast<size_t>(s.conta));
    if (s.conta == 2) {
      ++twos;
      for (float h : s.aleatorio) {
        EXPECT_GE(h, 6.5f);
        EXPECT_LE(h, 15);
      }
      EXPECT_GT(std::fabs(s.aleatorio[1] - s.aleatorio[0]), 2.5f);
    } else {
      ASSERT_EQ(s.conta, 3);
      ++threes;
      EXPECT_EQ(s.aleatorio[0], 6.5f);
      EXPECT_EQ(s.aleatorio[1], 14.58f);
      const float m = s.aleatorio[2];
      EXPECT_TRUE(m == 8.29f || m == 10.32f || m == 12.18f) << m;
    }
  }
  EXPECT_GT(twos, 200);
  EXPECT_GT(threes, 200);
}

TEST_F(SpawnMissilTest, MarkersAreHandedOutInTurnFromTheSecond) {
  SpawnMissil& s = spawnMissil(1, 2);
  std::vector<int> order;
  for (int i = 0; i < 8; ++i) {
    rf::GameObject* a = s.GetAviso();
    order.push_back(
        static_cast<int>(std::find(s.avisList.begin(), s.avisList.end(), a) - s.avisList.begin()));
  }
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 0, 1, 2}));
}

TEST_F(SpawnMissilTest, AShipLostStopsWarningsAndLaunchesAndLetsTheFollowerGo) {
  SpawnMissil& s = spawnMissil(3, 2);
  steps(120);  // armed, no warning yet
  EXPECT_TRUE(s.atirar);
  NaveController::acabouNave = true;
  const int reclaimed = world.reclaimRequests();
  steps(400);
  EXPECT_EQ(world.reclaimRequests() - reclaimed, 1);
  EXPECT_EQ(markersOn(s), 0);
  EXPECT_EQ(on(SpawnBulletController::bulletMissil), 0);
  EXPECT_FALSE(follower->enabled());
  EXPECT_EQ(s.cont, 1);
}

// Every missile of the pool busy at a launch: the wave is lost, but the timer
// restarts, so the next wave is announced and launched on time.
TEST_F(SpawnMissilTest, AnEmptyPoolCostsAWaveNotTheTimingOfTheNext) {
  SpawnMissil& s = spawnMissil(3, 2);
  while (s.conta == 0) steps(1);  // first wave announced
  for (auto& m : SpawnBulletController::bulletMissil) m->setActive(true);
  while (s.cont == 1) steps(1);  // launched into a full pool
  const double lost = now();
  EXPECT_EQ(s.contador, 0);
  allOff(SpawnBulletController::bulletMissil);
  while (s.cont == 2 && now() - lost < 5) steps(1);
  EXPECT_EQ(s.cont, 3);
  EXPECT_NEAR(now() - lost, 2, 0.03);
  EXPECT_EQ(on(SpawnBulletController::bulletMissil), s.conta);
}

}  // namespace

namespace {

// Warnings, launches and markers going off reuse what the switch-on made.
TEST_F(SpawnMissilTest, LaterWavesAllocateNothing) {
  rf::Random::seed(7);
  SpawnMissil& s = spawnMissil(10, 1.5f);
  // Five waves: every marker and the missiles of a three-missile wave have been
  // on once, and the routine pool and the engine's lists have reached their size.
  while (s.cont < 6) {
    steps(1);
    allOff(SpawnBulletController::bulletMissil);
  }
  rftest::AllocationCounter counter;
  while (s.cont < 10) {
    steps(1);
    allOff(SpawnBulletController::bulletMissil);
  }
  EXPECT_EQ(counter.count(), 0);
}

}  // namespace
