// The tutorial's page turns: forward, back, wrapping both ways.

#include <string>
#include <vector>

#include "ProgressFixture.h"
#include "progress/Tutorial.h"

using namespace progresstest;

namespace {

class TutorialTest : public ProgressFixture {
 protected:
  void SetUp() override {
    parts.clear();
    panel = &world.createObject("Tutorial");
    for (const char* n : {"Tiro", "Super", "Pulo", "Descer", "Intro", "Coisas"})
      parts.push_back(&world.createObject(n, panel));
    parts[5]->setActive(false);  // the frame of the hints, before the first turn
    for (int i = 0; i < 4; ++i) parts[i]->setActive(false);
    tutorial = &panel->addComponent<Tutorial>();
    tutorial->shoot = parts[0];
    tutorial->supershoot = parts[1];
    tutorial->jump = parts[2];
    tutorial->down = parts[3];
    tutorial->tuti = parts[4];
    tutorial->coisas = parts[5];
  }
  // Which of the four hints are shown, as "1000" for the first only.
  std::string hints() const {
    std::string s;
    for (int i = 0; i < 4; ++i) s += parts[i]->activeSelf() ? '1' : '0';
    return s;
  }
  rf::GameObject* panel = nullptr;
  std::vector<rf::GameObject*> parts;
  Tutorial* tutorial = nullptr;
};

TEST_F(TutorialTest, TurnsForwardAndBackWrappingAtBothEnds) {
  struct Case {
    const char* turns;  // P: Passar, A: Atras
    int page;
    const char* hints;
  };
  const Case cases[] = {
      {"A", 4, "0001"},     {"P", 1, "1000"},  {"PP", 2, "0100"}, {"PPP", 3, "0010"},   {"PPPP", 4, "0001"},
      {"PPPPP", 1, "1000"}, {"AA", 3, "0010"}, {"PA", 4, "0001"}, {"AAAAA", 4, "0001"}, {"PPA", 1, "1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turns);
    SetUp();
    for (const char* t = c.turns; *t; ++t) *t == 'P' ? tutorial->Passar() : tutorial->Atras();
    EXPECT_EQ(tutorial->tut, c.page);
    EXPECT_EQ(hints(), c.hints);
    EXPECT_FALSE(tutorial->tuti->activeSelf());
    EXPECT_TRUE(tutorial->coisas->activeSelf());
  }
}

TEST_F(TutorialTest, BeforeAnyTurnTheIntroShowsAndShowingAPageOutOfRangeChangesNothing) {
  tutorial->tutorial();  // page 0
  EXPECT_EQ(hints(), "0000");
  EXPECT_TRUE(tutorial->tuti->activeSelf());
  parts[2]->setActive(true);
  tutorial->tut = 7;
  tutorial->tutorial();
  tutorial->Load("Jogo");
  EXPECT_EQ(hints(), "0010");
  EXPECT_EQ(tutorial->tut, 7);
}

}  // namespace
