// The game's five robot templates: each loads with its robot and its shield,
// and each step is harder than the one before and looks different.

#include <gtest/gtest.h>

#include <string>

#include "bosses/Escudo.h"
#include "bosses/InimigoRobo.h"
#include "platform/Drawing.h"
#include "platform/World.h"

namespace {

TEST(RoboTemplates, FiveRobotsEachHarderThanTheLastAndLookingDifferent) {
  rf::World world;
  world.setAssetRoot(RUNFIRE_SOURCE_ASSETS);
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

}  // namespace
