// The game's five robot templates: each loads with its robot and its shield,
// and each step is harder than the one before and looks different.

#include <gtest/gtest.h>

#include <string>

#include "bosses/Escudo.h"
#include "bosses/InimigoRobo.h"
#include "platform/Drawing.h"
#include "platform/World.h"

namespace {

// Loads the game's own templates into a bare world and checks them first as data, then one in
// motion. The robot test walks the five in order and carries the last one's robot, shield, picture
// and scale along, so each is measured against its neighbour and a change to one robot can fail
// two passes. The bullet test drives one instance frame by frame through two firings.
TEST(RoboTemplates, FiveRobotsEachHarderThanTheLastAndLookingDifferent) {
  rf::World world;
  world.setAssetRoot(RUNFIRE_SOURCE_ASSETS);
  // Points into the template of the pass before, which has to stay loaded while the next one is
  // compared; null marks the first pass.
  const InimigoRobo* antes = nullptr;
  const Escudo* escudoAntes = nullptr;
  std::string desenhoAntes;
  float escalaAntes = 0;
  for (int k = 1; k <= 5; ++k) {
    const std::string name = "BossRobot " + std::to_string(k);
    SCOPED_TRACE(name);
    rf::GameObject* t = world.loadTemplate(name);
    ASSERT_NE(t, nullptr) << world.lastError();
    const auto* r = t->getComponent<InimigoRobo>();
    ASSERT_NE(r, nullptr);
    const rf::GameObject* escudo = t->findChild("Escudo");
    ASSERT_NE(escudo, nullptr);
    const auto* e = escudo->getComponent<Escudo>();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(r->BarraVida && r->GanhoXp && r->instXp && r->SetBullet && r->escudo && r->Pai);
    EXPECT_EQ(r->Pai.get(), t) << "the whole robot goes";
    EXPECT_EQ(e->anim.get(), r->escudo.get()) << "one controller for the shield";
    EXPECT_GT(r->life, 0);
    ASSERT_EQ(r->SpriteParts.size(), 1u);
    const std::string desenho = r->SpriteParts[0]->picture.value;
    const float escala = t->transform().localScale().x;
    if (antes) {
      EXPECT_GT(r->life, antes->life);
      EXPECT_GT(r->ganhoXp, antes->ganhoXp);
      EXPECT_GT(r->speed, antes->speed);
      EXPECT_GT(r->speedNave, antes->speedNave);
      // The one figure that has to fall from robot to robot; the other numbers rise.
      EXPECT_LT(r->tempoDisparo, antes->tempoDisparo);
      EXPECT_GT(e->contarBalas, escudoAntes->contarBalas);
      EXPECT_NE(desenho, desenhoAntes);
      EXPECT_GT(escala, escalaAntes);
    }
    antes = r;
    escudoAntes = e;
    desenhoAntes = desenho;
    escalaAntes = escala;
  }
}

// The robot's bullet flies left once switched on and goes back to its pool
// (switched off) 3 game seconds after each firing.
TEST(RoboTemplates, TheRobotsBulletFliesLeftAndReturnsAfterThreeSeconds) {
  rf::World world;
  world.setAssetRoot(RUNFIRE_SOURCE_ASSETS);
  rf::GameObject* t = world.loadTemplate("BulletInimigo");
  ASSERT_NE(t, nullptr) << world.lastError();
  rf::GameObject& bala = world.instantiate(*t, {10, 0, 0}, 0);
  // The second pass reuses the same object, so it shows that switching on starts a fresh 3
  // seconds.
  for (int tiro = 0; tiro < 2; ++tiro) {
    SCOPED_TRACE(tiro);
    bala.transform().setPosition({10, 0, 0});
    bala.setActive(true);
    // The loop stops 0.05 s short of the limit, and six more frames (0.1 s) then carry the bullet
    // past it.
    const double fim = world.time().time + 3;
    while (world.time().time < fim - 0.05) world.frame(1.0 / 60);
    EXPECT_TRUE(bala.activeSelf());
    // At 2 units a second for 2.95 s the bullet goes from 10 to 4.1; the tolerance is worth three
    // frames of flight.
    EXPECT_NEAR(bala.transform().position().x, 10 - 2 * 2.95, 0.1);
    EXPECT_NEAR(bala.transform().position().y, 0, 1e-4);
    for (int i = 0; i < 6; ++i) world.frame(1.0 / 60);
    EXPECT_FALSE(bala.activeSelf());
  }
}

}  // namespace
