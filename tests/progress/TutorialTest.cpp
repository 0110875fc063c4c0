// The tutorial's page turns: forward, back, wrapping both ways.

#include <string>
#include <vector>

#include "ProgressFixture.h"
#include "platform/Ui.h"
#include "progress/Tutorial.h"

using namespace progresstest;

namespace {

// Builds a bare panel by hand, so the page logic runs without the menu scene. The parts vector
// holds the four hints in page order at 0 to 3, then the intro at 4 and the frame at 5; hints()
// and the tests rely on those positions.
class TutorialTest : public ProgressFixture {
 protected:
  // Also called by hand before each table row, so it must start from an empty list: without the
  // clear, parts[0] to parts[5] would still be the previous panel's objects.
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
    // Character n stands for page n + 1, so page 3 alone reads "0010".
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
    // Turns are applied left to right from page 0, the state before any turn. "A" goes straight to
    // 4, "PA" goes 1 then 4, and "AAAAA" goes 4, 3, 2, 1, 4. Page 0 is never returned to.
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
    // A fresh panel puts tut back at 0; otherwise each row would continue from the page where the
    // last one ended.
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
  // One hint is switched on by hand so that "0010" below proves the call with page 7 neither hides
  // nor shows anything. With all four off, a call that wrongly cleared them would go unnoticed.
  parts[2]->setActive(true);
  tutorial->tut = 7;
  tutorial->tutorial();
  tutorial->Load("Jogo");
  EXPECT_EQ(hints(), "0010");
  EXPECT_EQ(tutorial->tut, 7);
}

// The game's own tutorial: five pages, run and jump first, opening on the
// first page however it was left, with the menu's keyed objects off while open.
class GameTutorialTest : public ProgressFixture {
 protected:
  // The asset root has to be set before the load, which reads the real menu from the source
  // assets.
  void SetUp() override {
    world.setAssetRoot(RUNFIRE_SOURCE_ASSETS);
    load("Menu");
    tutorial = &component<Tutorial>("Canvas/Tutorial");
  }
  // Joins the names of all pages that are on, so two pages showing at once give "Pulo Descer" and
  // fail a comparison with a single name.
  std::string shown() {
    std::string s;
    for (const char* p : {"Pulo", "Descer", "Tiro", "SuperTiro", "Voo"})
      if (object((std::string("Canvas/Tutorial/Coisas/") + p).c_str()).activeSelf())
        s += s.empty() ? p : std::string(" ") + p;
    return s;
  }
  Tutorial* tutorial = nullptr;
};

TEST_F(GameTutorialTest, OpensOnRunAndJumpTurnsThroughFivePagesAndClosesBackToTheMenu) {
  ASSERT_TRUE(component<rf::Button>("Canvas/Ajuda").click());
  EXPECT_EQ(shown(), "Pulo");
  EXPECT_EQ(label("Canvas/Tutorial/Coisas/Numero"), "1 / 5");
  EXPECT_EQ(label("Canvas/Tutorial/Coisas/Pulo/Teclas"), "KEYS: UP / W / SPACE") << "this machine's keys";
  EXPECT_FALSE(object("Canvas/Intro").activeSelf());
  for (const char* p : {"Canvas/AtalhoJogar", "Canvas/Escape", "Canvas/Ajustar", "Canvas/Quit"})
    EXPECT_FALSE(object(p).activeSelf()) << p << " would act behind the tutorial";
  // The tutorial is already on "Pulo", so the list starts at the second page and the fifth turn
  // wraps round to the first.
  const char* order[] = {"Descer", "Tiro", "SuperTiro", "Voo", "Pulo"};
  for (const char* next : order) {
    tutorial->Passar();
    EXPECT_EQ(shown(), next);
  }
  // Back from page 1 wraps to page 5, which leaves the tutorial off its first page before it is
  // closed and reopened.
  tutorial->Atras();
  EXPECT_EQ(shown(), "Voo");
  EXPECT_EQ(label("Canvas/Tutorial/Coisas/Numero"), "5 / 5");
  ASSERT_TRUE(component<rf::Button>("Canvas/Tutorial/Coisas/Fechar").click());
  EXPECT_FALSE(object("Canvas/Tutorial/Coisas").activeSelf());
  EXPECT_TRUE(object("Canvas/AtalhoJogar").activeSelf());
  EXPECT_TRUE(object("Canvas/Quit").activeSelf());
  tutorial->Abrir();
  EXPECT_EQ(shown(), "Pulo") << "opened again, it starts from the first page";
}

// Nothing on the open tutorial overlaps: the frame stays below the logo, and
// the pictures, lines and buttons of each page keep apart.
TEST_F(GameTutorialTest, TheFrameLeavesTheLogoFreeAndNothingOnAPageOverlaps) {
  tutorial->Abrir();
  const rf::UiCanvas canvas = rf::currentCanvas();
  // All rectangles come from the same canvas in canvas coordinates, so parts with different
  // parents can be compared.
  auto rectOf = [&](const std::string& path) {
    return component<rf::UiRect>(path.c_str()).layout(canvas).canvasRect;
  };
  // The comparisons are strict, so parts that only share an edge pass: one ending at x = 10 and
  // another starting there do not overlap.
  auto overlap = [](rf::Rect a, rf::Rect b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  };
  const std::string frame = "Canvas/Tutorial/Coisas";
  EXPECT_FALSE(overlap(rectOf(frame), rectOf("Canvas/Logo")));
  // The loop never turns the page; it measures the four hidden pages as they are, with only "Pulo"
  // showing.
  for (const char* page : {"Pulo", "Descer", "Tiro", "SuperTiro", "Voo"}) {
    SCOPED_TRACE(page);
    const std::string p = frame + "/" + page;
    // Six parts belong to the page and five to the frame, which gives 55 pairs per page. The
    // frame's own parts are included because they stay in place under every page.
    std::vector<std::string> parts = {p + "/Titulo",       p + "/Figura",     p + "/Texto",
                                      p + "/Teclas",       p + "/Controle",   p + "/Toque",
                                      frame + "/Anterior", frame + "/Numero", frame + "/Proxima",
                                      frame + "/Fechar",   frame + "/Ajuda"};
    for (size_t i = 0; i < parts.size(); ++i)
      for (size_t j = i + 1; j < parts.size(); ++j)
        EXPECT_FALSE(overlap(rectOf(parts[i]), rectOf(parts[j]))) << parts[i] << " and " << parts[j];
  }
}

}  // namespace
