// The level clean-up both bosses share: arrival, the clean-up routine with
// and without the arena's entrance, the defeat and the experience granted.

#include "bosses/LimpezaBoss.h"

#include <gtest/gtest.h>

#include "BossFixture.h"
#include "platform/Describe.h"
#include "platform/Ui.h"
#include "progress/ControlarGUI.h"

namespace bosstest {

// A boss that does only what the clean-up gives it.
class ChefeDeTeste : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<ChefeDeTeste>& d) { d.field("arenaApos", &ChefeDeTeste::arenaApos); }
  double arenaApos = -1;
  void onCreate() override {
    LimpezaBoss::chegada();
    startRoutine(LimpezaBoss::apagar(arenaApos));
  }
};

RF_COMPONENT(ChefeDeTeste)

namespace {

class LimpezaBossTest : public BossFixture {
 protected:
  ChefeDeTeste& chefe(double arenaApos) {
    rf::GameObject& o = world.createObject("Chefe");
    o.setActive(false);
    auto& c = o.addComponent<ChefeDeTeste>();
    c.arenaApos = arenaApos;
    o.setActive(true);
    return c;
  }
};

TEST_F(LimpezaBossTest, ArrivalStopsTheStreamLocksExperienceAndPlaysTheBossTrack) {
  steps(1);
  chefe(-1);
  EXPECT_TRUE(SpawnCenario::BossActive);
  EXPECT_TRUE(ControlarGUI::travarXp);
  EXPECT_EQ(music->clip().value, "music-boss");
  EXPECT_TRUE(music->isPlaying());
}

TEST_F(LimpezaBossTest, SegmentsFlyingHazardsAndMissilesGoUntilNoSegmentIsLeft) {
  rf::GameObject& seg = thing("Segmento", "Fim");
  rf::GameObject& voador = thing("Monstro Voador", "DeadNave", {}, &seg);
  rf::GameObject& mina = thing("Mina", "DeadNave");
  rf::GameObject* missil = SpawnBulletController::poolMissil();
  rf::GameObject* bala = SpawnBulletController::poolBulletInimigo();
  ASSERT_TRUE(missil && bala);
  missil->setActive(true);
  bala->setActive(true);
  arena->setActive(true);
  rf::Ref<rf::GameObject> segRef(&seg), voadorRef(&voador), minaRef(&mina);

  chefe(-1);
  EXPECT_FALSE(arena->activeSelf());
  EXPECT_FALSE(missil->activeSelf());
  steps(1);
  EXPECT_FALSE(segRef);
  EXPECT_FALSE(voadorRef);
  EXPECT_FALSE(minaRef);
  // A pooled bullet tagged for the ship goes back to its pool instead of leaving a hole in it.
  ASSERT_TRUE(SpawnBulletController::bulletInimigoRobô[0]);
  EXPECT_FALSE(bala->activeSelf());

  // A segment that appears meanwhile goes too; once none is left memory is handed back.
  const int antes = world.reclaimRequests();
  thing("Atrasado", "Fim");
  seconds(0.05);
  EXPECT_EQ(count("Fim"), 0);
  seconds(0.1);
  EXPECT_EQ(world.reclaimRequests(), antes + 1);
}

TEST_F(LimpezaBossTest, TheArenaComesInWhileRunningAfterTheWaitWhenAsked) {
  thing("Segmento", "Fim");
  chefe(1.5);
  seconds(1.0);
  EXPECT_FALSE(arena->activeSelf());
  seconds(1.0);
  EXPECT_TRUE(arena->activeSelf());
  EXPECT_FALSE(SpawnCenario::chaveBoss);
  EXPECT_NEAR(arena->transform().position().x, player->transform().position().x, 100);
}

TEST_F(LimpezaBossTest, DefeatSwitchesTheModesHazardsOffAndRestartsTheMusic) {
  struct Caso {
    const char* nome;
    bool voando;
    bool deadOn, deadNaveOn;  // still on after the defeat
  };
  for (Caso c : {Caso{"a pe", false, false, true}, Caso{"voando", true, true, false}}) {
    SCOPED_TRACE(c.nome);
    rf::GameObject& dead = thing("Perigo", "Dead");
    rf::GameObject& deadNave = thing("Perigo no ar", "DeadNave");
    chefe(-1);
    LimpezaBoss::derrota(c.voando);
    EXPECT_FALSE(SpawnCenario::BossActive);
    EXPECT_FALSE(ControlarGUI::travarXp);
    EXPECT_EQ(music->clip().value, "music-normal");
    EXPECT_EQ(dead.activeSelf(), c.deadOn);
    EXPECT_EQ(deadNave.activeSelf(), c.deadNaveOn);
    deadNave.setActive(false);
    dead.setActive(false);
    steps(1);
  }
}

TEST_F(LimpezaBossTest, ExperienceIsTheGainOverTheLevelAndTheTextShowsTheWholeGain) {
  rf::GameObject& modelo = world.createTemplateObject("GanhoXp");
  rf::GameObject& rotulo = world.createTemplateObject("Texto", &modelo);
  rotulo.addComponent<rf::Text>();
  ControlarGUI::nivel = 8;
  ControlarGUI::xp = 10;
  LimpezaBoss::ganharXp(400, &modelo, {1, 2, 0});
  EXPECT_FLOAT_EQ(ControlarGUI::xp, 60);
  rf::GameObject* copia = world.findObject("GanhoXp(Clone)");
  ASSERT_NE(copia, nullptr);
  EXPECT_EQ(copia->getComponentInChildren<rf::Text>()->text, "+400");
  seconds(3.1);
  EXPECT_EQ(world.findObject("GanhoXp(Clone)"), nullptr);

  ControlarGUI::nivel = 0;  // never set so by the game: no division by zero
  LimpezaBoss::ganharXp(400, nullptr, {});
  EXPECT_FLOAT_EQ(ControlarGUI::xp, 60);
}

}  // namespace
}  // namespace bosstest
