// The flying hazards as the game scene "Jogo" brings them: with the character
// held in the flight band and the streamer placing flying segments, warnings
// show on screen ahead of their missiles, and missiles, meteors and bees fly
// past the character towards the left.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "enemies/SpawnMissil.h"
#include "level/SpawnCenario.h"
#include "platform/Animator.h"
#include "platform/Body.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/SettingsStore.h"
#include "platform/World.h"
#include "run/NaveController.h"
#include "run/PlayerController.h"
#include "weapons/SpawnBulletController.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kHalfView = 5.6f * 16 / 9;  // the camera's half width

TEST(SkyInJogo, FlyingSegmentsWarnOnScreenAndSendTheirHazardsPast) {
  rf::SettingsStore store;
  rf::installSettings(&store);
  rf::resetLayerCollisions();
  rf::Random::seed(2);
  NaveController::acabouNave = false;
  rf::World world;
  world.setAssetRoot(RUNFIRE_SOURCE_ASSETS);
  ASSERT_TRUE(world.loadSceneNow("Jogo")) << world.lastError();
  rf::GameObject* player = world.findObject("Player");
  rf::GameObject* rig = world.findObject("Movimentar");
  rf::GameObject* streamer = world.findObject("SpawnCenario");
  ASSERT_TRUE(player && rig && streamer);
  const size_t flyingTemplates = streamer->getComponent<SpawnCenario>()->CenarioNave;
  // In flight: the flag that makes the streamer place flying segments, and
  // the character held at the middle of the band.
  player->getComponent<rf::Animator>()->setBool("Fumaca", true);
  auto* body = player->getComponent<rf::Body>();
  ASSERT_TRUE(rf::callOperation(*player, "PlayerController", "Inicio"));
  std::set<std::string> placed;
  int warningsSeen = 0, warningsOffScreen = 0, missilesPassed = 0, meteorsPassed = 0;
  for (int frame = 0; frame < 60 * 90; ++frame) {
    const rf::Vec3 p = player->transform().position();
    player->transform().setPosition({p.x, 10, p.z});
    body->setGravityScale(0);
    body->setVelocity({body->velocity().x, 0});
    // The ship, when it is out, is kept from harm: this looks at the hazards, not at the flight.
    if (rf::GameObject* nave = world.findObject("Nave"))
      if (auto* n = nave->getComponent<NaveController>()) n->invuneravel = true;
    world.frame(kFrame);
    for (rf::GameObject* o : world.roots())
      if (o->name().rfind("CenarioNave", 0) == 0) placed.insert(o->name());
    const float camera = rig->transform().position().x;
    std::vector<rf::GameObject*> segments;
    world.findObjectsWithTag("Fim", segments);
    for (rf::GameObject* seg : segments)
      for (rf::GameObject* c : seg->children())
        if (auto* s = c->getComponent<SpawnMissil>())
          for (auto& a : s->avisList)
            if (a && a->activeSelf()) {
              ++warningsSeen;
              warningsOffScreen += std::fabs(a->transform().position().x - camera) > kHalfView;
            }
    for (auto& m : SpawnBulletController::bulletMissil)
      if (m && m->activeSelf() && m->transform().position().x < player->transform().position().x - 1 &&
          m->transform().position().x > player->transform().position().x - 1.5f)
        ++missilesPassed;
    for (auto& m : SpawnBulletController::bulletMeteoro)
      if (m && m->activeSelf() && m->transform().position().x < player->transform().position().x - 1 &&
          m->transform().position().x > player->transform().position().x - 1.5f)
        ++meteorsPassed;
  }
  EXPECT_EQ(placed.size(), flyingTemplates) << "every flying segment comes in a minute and a half";
  EXPECT_GT(meteorsPassed, 0);
  EXPECT_GT(warningsSeen, 0);
  EXPECT_EQ(warningsOffScreen, 0);
  EXPECT_GT(missilesPassed, 0);
  rf::installSettings(nullptr);
  rf::resetLayerCollisions();
}

}  // namespace
