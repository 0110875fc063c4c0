// The game's monster templates: each one is a working Monster whose death
// gives its experience, shows its label, switches its trigger off (so the
// beaten monster no longer hurts the runner) and, for "Dragon" and "Abelha"
// only, drops it.
#include <gtest/gtest.h>

#include <string>

#include "enemies/Monster.h"
#include "platform/Body.h"
#include "platform/Collider.h"
#include "platform/SettingsStore.h"
#include "platform/Ui.h"
#include "platform/World.h"
#include "progress/ControlarGUI.h"
#include "run/PlayerController.h"

namespace {

// Drives a copy of each named template through one death by calling its contact handler directly,
// then runs half a second of frames and reads what the death left in the body, the collider and
// the label. The parameter table carries the two traits in which the templates differ here,
// walking and falling; the other expectations are shared. Level, experience and running speed are
// statics that outlive a test, so the fixture sets them before a monster is made.
constexpr double kFrame = 1.0 / 60.0;

struct TemplateCase {
  const char* name;
  bool walks;
  bool falls;
};

class MonsterTemplates : public ::testing::TestWithParam<TemplateCase> {
 protected:
  void SetUp() override {
    rf::installSettings(&store);
    world.setAssetRoot(RUNFIRE_SOURCE_ASSETS);
    // Level 1 divides the gain by one, so the experience checked later equals GanhoXp itself.
    ControlarGUI::nivel = 1;
    ControlarGUI::xp = 0;
    PlayerController::SpeedGlobal = 6;
  }
  // The installed pointer refers to a member of this fixture and must be cleared before that
  // member dies.
  void TearDown() override { rf::installSettings(nullptr); }
  rf::SettingsStore store;
  rf::World world;
};

TEST_P(MonsterTemplates, DiesWithItsExperienceLabelAndTriggerOff) {
  const TemplateCase& c = GetParam();
  rf::GameObject* t = world.loadTemplate(c.name);
  ASSERT_NE(t, nullptr) << world.lastError();
  rf::GameObject& o = rf::instantiate(*t, {0, 3, 0}, 0);
  // The fall is decided by the exact name, so a copy still carrying a "(Clone)" suffix would stay
  // in the air.
  o.setName(t->name());  // as it is inside a segment
  Monster* m = o.getComponent<Monster>();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(o.tag(), "Dead");
  ASSERT_TRUE(m->anim && m->Barra && m->sprite && m->MonsterRgb && m->ganhoXp);
  EXPECT_EQ(m->lifeAcaba, m->Life);
  EXPECT_GT(m->GanhoXp, 0);
  EXPECT_EQ(m->MaxBarra, 1);
  EXPECT_EQ(m->MonsterRgb->velocity().x < 0, c.walks);
  EXPECT_EQ(m->ganhoXp->getComponentInChildren<rf::Text>()->text, "+" + std::to_string(m->GanhoXp));

  rf::GameObject& shot = world.createObject("Tiro");
  shot.setTag("SuperBullet");
  // A super bullet is not switched off by its hit, so one object can serve for repeated contacts
  // until the monster dies.
  shot.addComponent<rf::BoxCollider>().setTrigger(true);
  while (!m->morto()) m->onContactEnter(*shot.getComponent<rf::Collider>());
  EXPECT_EQ(ControlarGUI::xp, m->GanhoXp);
  EXPECT_TRUE(m->ganhoXp->activeSelf());
  for (int i = 0; i < 30; ++i) world.frame(kFrame);
  EXPECT_FALSE(o.getComponent<rf::Collider>()->enabled()) << "a beaten monster hurts nobody";
  EXPECT_EQ(m->MonsterRgb->velocity().x, 0);
  if (c.falls)
    EXPECT_LT(o.transform().position().y, 0);
  else
    EXPECT_FLOAT_EQ(o.transform().position().y, 3);
}

INSTANTIATE_TEST_SUITE_P(Game, MonsterTemplates,
                         ::testing::Values(TemplateCase{"Monstro", true, false},
                                           TemplateCase{"Monstro Parado", false, false},
                                           TemplateCase{"Monstro Voador", false, false},
                                           TemplateCase{"Dragon", true, true},
                                           TemplateCase{"Abelha", true, true}),
                         [](const auto& info) {
                           // Test names may not hold spaces, so "Monstro Parado" becomes
                           // "Monstro_Parado".
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n;
                         });

}  // namespace
