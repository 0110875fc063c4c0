// The display: experience and levels, the level table and its bosses, the
// speed ramp, the distance, and the hand-over at the end of a run.

#include <cmath>
#include <string>
#include <vector>

#include "ProgressFixture.h"
#include "platform/Animator.h"
#include "platform/Drawing.h"
#include "progress/ControlarGUI.h"
#include "progress/SceneController.h"
#include "support/AllocationCounter.h"

using namespace progresstest;

namespace {

// The frame time as a float, so that expected values such as 6 + kDt or 99.99f + 7 * kDt are
// worked out in the same precision as the float fields they are compared with.
constexpr float kDt = static_cast<float>(kFrame);

// Each test puts the display in a state by writing its shared static values and the animators'
// flags, runs a few frames, then reads back labels, scales, flags and copied objects. The static
// values outlive a scene, and creating the display resets level, experience, lock and distance. A
// test that seeds them must therefore call open() first and write them afterwards. Tables of cases
// call open() again for each case, which also fetches the three pointers anew from the scene just
// loaded.
class ControlarGUITest : public ProgressFixture {
 protected:
  // Loads the run's screens; the shared values are what the previous run left.
  void open() {
    load("Corrida");
    hud = &component<ControlarGUI>("Canvas");
    player = &component<rf::Animator>("Player");
    canvas = &component<rf::Animator>("Canvas");
  }
  void SetUp() override { open(); }
  bool gameOverShown() { return object("Canvas/GameOver").activeSelf(); }
  // Counts the times the screen came up, from the journal. An opening that has since been closed
  // still counts, which gameOverShown() cannot tell.
  int gameOverOpenings() {
    int n = 0;
    for (const std::string& line : rftest::journal()) n += line == "GameOver.activate";
    return n;
  }
  // The bosses copied so far: root objects with "(Clone)" in their name, except those whose name
  // starts with "Cenario" (rfind from position 0 is a prefix test). The order of the roots is
  // kept, and the level table test relies on the newest copy being last.
  std::vector<rf::GameObject*> copies() {
    std::vector<rf::GameObject*> out;
    for (rf::GameObject* r : world.roots())
      if (r->name().find("(Clone)") != std::string::npos && r->name().rfind("Cenario", 0) != 0)
        out.push_back(r);
    return out;
  }
  ControlarGUI* hud = nullptr;
  rf::Animator* player = nullptr;
  rf::Animator* canvas = nullptr;
};

TEST_F(ControlarGUITest, CreationStartsARunAtLevelOneWithNoExperienceAndEmptyBars) {
  // SetUp has already opened the scene once; these are the leftovers of a run that the second
  // open() must wipe.
  ControlarGUI::nivel = 9;
  ControlarGUI::xp = 300;
  ControlarGUI::travarXp = true;
  ControlarGUI::time = 50;
  open();
  EXPECT_EQ(ControlarGUI::nivel, 1);
  EXPECT_EQ(ControlarGUI::xp, 0);
  EXPECT_FALSE(ControlarGUI::travarXp);
  EXPECT_EQ(ControlarGUI::time, 0);
  EXPECT_EQ(hud->maxBarra, 2);  // XP2's horizontal scale
  EXPECT_EQ(object("Canvas/XP").transform().localScale(), (rf::Vec3{0, 0.5f, 0}));
  // XP2 has its own height of 1 only until the first frame, which gives it XP's 0.5, as the next
  // test checks.
  EXPECT_EQ(object("Canvas/XP2").transform().localScale(), (rf::Vec3{0, 1, 0}));
}

TEST_F(ControlarGUITest, AThousandPointsMakeALevelOneLevelAFrameAndTheRestIsDividedByTheOldLevel) {
  struct Case {
    float xp;
    int nivel, frames;
    int nivelAfter;
    float xpAfter;
  };
  // 1500 at level 3 leaves 500, divided by the old level 3 and not by the new 4: about 166.7. 3000
  // at level 2 leaves 2000 / 2 = 1000, which is a whole level again but is taken only in the
  // second frame, hence the same start with one and with two frames.
  const Case cases[] = {
      {999, 1, 1, 1, 999},
      {1000, 1, 1, 2, 0},
      {1000.5f, 1, 1, 2, 0.5f},
      {1500, 3, 1, 4, 500.0f / 3},
      {3000, 2, 1, 3, 1000},
      {3000, 2, 2, 4, 0},
      // Left over for the next frames: the bars show it full, not past their frame.
      {5000, 1, 1, 2, 4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.xp << " at level " << c.nivel << ", " << c.frames << " frame(s)");
    open();
    ControlarGUI::nivel = c.nivel;
    ControlarGUI::xp = c.xp;
    frames(c.frames);
    EXPECT_EQ(ControlarGUI::nivel, c.nivelAfter);
    EXPECT_NEAR(ControlarGUI::xp, c.xpAfter, 1e-3);
    // Both bars show the experience (full at 1000), at XP's height.
    const float bar = std::fmin(c.xpAfter, 1000) * 2 / 1000;
    // The bar's full width is 2, so 500 points would give 1, and 4000 points are cut to 1000 and
    // give 2.
    for (const char* b : {"Canvas/XP", "Canvas/XP2"}) {
      EXPECT_NEAR(scaleX(b), bar, 1e-3) << b;
      EXPECT_EQ(object(b).transform().localScale().y, 0.5f) << b;
    }
  }
}

TEST_F(ControlarGUITest, ExperienceGainedWhileLockedIsLostAndTheBarsStayEmpty) {
  ControlarGUI::xp = 600;
  frames(1);
  ASSERT_NEAR(scaleX("Canvas/XP"), 1.2f, 1e-5);
  ControlarGUI::travarXp = true;
  // One gain below a level and one worth more than two: neither may raise the level, which is
  // still 1 at the end.
  for (float gain : {800.0f, 2500.0f}) {
    ControlarGUI::xp += gain;
    frames(1);
    EXPECT_EQ(ControlarGUI::xp, 0);
    EXPECT_EQ(scaleX("Canvas/XP"), 0);
    EXPECT_EQ(scaleX("Canvas/XP2"), 0);
  }
  // Unlocking must not bring back what was thrown away.
  ControlarGUI::travarXp = false;
  frames(1);
  EXPECT_EQ(ControlarGUI::xp, 0);
  EXPECT_EQ(ControlarGUI::nivel, 1);
}

TEST_F(ControlarGUITest, TheLevelTableSetsTheTextTheSpeedAndCopiesEachBossAtItsPlace) {
  // The camera stands at x 100; robot template k at (k, 1 + k, k), dragon
  // template k at (10 k, 20 + k, -k).
  struct Row {
    int level;
    const char* text;
    float speed;
    const char* boss;  // the copy made, or null
    rf::Vec3 at;
  };
  // Camera x 100 plus the first robot template's (1, 2, 1). Every robot is placed by that first
  // template, whichever one is copied, while a dragon's place changes with the level up to the
  // fifth: level 8 gives (100 + 20, 22, -2).
  const rf::Vec3 byRobot1{101, 2, 1};
  const Row rows[] = {
      {2, "02", 0, "Robo 1(Clone)", byRobot1},
      {3, "03", 6.5f, nullptr, {}},
      {4, "04", 6.5f, "Dragao 1(Clone)", {110, 21, -1}},
      {5, "05", 7, nullptr, {}},
      {6, "06", 7, "Robo 2(Clone)", byRobot1},
      {7, "07", 7.5f, nullptr, {}},
      {8, "08", 7.5f, "Dragao 2(Clone)", {120, 22, -2}},
      {9, "09", 8, nullptr, {}},
      {10, "10", 8, "Robo 3(Clone)", byRobot1},
      {11, "11", 8.5f, nullptr, {}},
      {12, "12", 8.5f, "Dragao 3(Clone)", {130, 23, -3}},
      {13, "13", 9, nullptr, {}},
      {14, "14", 9, "Robo 4(Clone)", byRobot1},
      // Level 15 copies the fourth dragon at the place of the fifth.
      {15, "15", 9, "Dragao 4(Clone)", {150, 25, -5}},
      {16, "16", 9, "Robo 5(Clone)", byRobot1},
      {17, "17", 9, "Dragao 5(Clone)", {150, 25, -5}},
      {18, "18", 9, "Robo 5(Clone)", byRobot1},
      {19, "19", 9, "Dragao 5(Clone)", {150, 25, -5}},
      {20, "20", 9, "Robo 5(Clone)", byRobot1},
      {21, "21", 9, "Dragao 5(Clone)", {150, 25, -5}},
  };
  rf::Animator& efeito = component<rf::Animator>("Canvas/Efeito");
  // The rows build on each other: the level carries over from row to row and earlier copies stay
  // in the world, so the rows must stay in level order without gaps and the copies are compared
  // with the count before.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.level);
    const size_t before = copies().size();
    const int reclaims = world.reclaimRequests();
    // Exactly one level's worth, so nothing is left over to make another level in the next row.
    ControlarGUI::xp = 1000;
    frames(1);
    ASSERT_EQ(ControlarGUI::nivel, r.level);
    EXPECT_EQ(label("Canvas/Nivel"), r.text);
    EXPECT_EQ(hud->speed, r.speed);
    EXPECT_TRUE(efeito.getBool("New Trigger"));
    // The trigger stays set until it is reset; without this the next row would pass on the old
    // one.
    efeito.resetTrigger("New Trigger");
    std::vector<rf::GameObject*> now = copies();
    if (!r.boss) {
      EXPECT_EQ(now.size(), before);
      EXPECT_EQ(world.reclaimRequests(), reclaims);
      continue;
    }
    ASSERT_EQ(now.size(), before + 1);
    EXPECT_EQ(now.back()->name(), r.boss);
    EXPECT_EQ(now.back()->transform().position(), r.at);
    EXPECT_EQ(now.back()->transform().rotation(), 0);
    // Each boss copied comes with one reclaim request; levels without a boss make none.
    EXPECT_EQ(world.reclaimRequests(), reclaims + 1);
  }
}

TEST_F(ControlarGUITest, WhileTheRunnerFliesARobotStandsAt1142AndADragon10AboveItsTemplate) {
  player->setBool("Fumaca", true);
  ControlarGUI::xp = 1000;
  frames(1);  // level 2: robot
  EXPECT_TRUE(canvas->getBool("Nave"));
  // Skips level 3, so that the next gain lands on level 4 and its dragon.
  ControlarGUI::nivel = 3;
  ControlarGUI::xp = 1000;
  frames(1);  // level 4: dragon
  std::vector<rf::GameObject*> c = copies();
  ASSERT_EQ(c.size(), 2u);
  // Only the height differs from the table: the robot gets a fixed 11.42 in place of 2, the dragon
  // 21 + 10 = 31.
  EXPECT_EQ(c[0]->transform().position(), (rf::Vec3{101, 11.42f, 1}));
  EXPECT_EQ(c[1]->transform().position(), (rf::Vec3{110, 31, -1}));
}

TEST_F(ControlarGUITest, ALevelWhoseBossTemplateIsMissingIsStillGainedOnce) {
  hud->inimigoRobô.clear();
  ControlarGUI::xp = 1000;
  // Ten frames, because a level whose experience was not used up before the copy failed would be
  // gained again in each of them.
  frames(10);
  EXPECT_EQ(ControlarGUI::nivel, 2);
  EXPECT_EQ(label("Canvas/Nivel"), "02");
  EXPECT_TRUE(copies().empty());
}

TEST_F(ControlarGUITest, TheSpeedRampsUpByTheFrameTimeNeverDownAndNotWhileDead) {
  struct Case {
    const char* what;
    float target, start;
    bool dead;
    float after;
  };
  // The target is only a threshold for adding the frame time, not a cap: a start of 6.49 ends a
  // little above 6.5, and a start of 8 is not pulled down to it.
  const Case cases[] = {
      {"below the target", 6.5f, 6, false, 6 + kDt},
      {"just below: passes it by less than a frame", 6.5f, 6.49f, false, 6.49f + kDt},
      {"above the target", 6.5f, 8, false, 8},
      {"levels 1 and 2 have no target", 0, 6, false, 6},
      {"the runner is dead", 9, 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open();
    hud->speed = c.target;
    player->setBool("Dead", c.dead);
    PlayerController::SpeedGlobal = c.start;
    frames(1);
    EXPECT_FLOAT_EQ(PlayerController::SpeedGlobal, c.after);
  }
}

TEST_F(ControlarGUITest, TheDistanceGrowsByTheLevelPerSecondAndShowsItsWholePartAndTheMultiplier) {
  struct Case {
    float speed, time;
    int nivel;
    float timeAfter;
    const char* text;
  };
  // The text is made after the distance has grown: 99.99 at level 7 passes 100 within the frame
  // and already reads "100MS". With speed 0 the label is not written either, so it still reads "?"
  // and not "40MS X2".
  const Case cases[] = {
      {6, 152.65f, 3, 152.7f, "152MS X3"},
      {6, 0, 1, kDt, "0MS X1"},
      {7.5f, 99.99f, 7, 99.99f + 7 * kDt, "100MS X7"},
      {0, 40, 2, 40, "?"},  // a run that does not move counts nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    open();
    PlayerController::SpeedGlobal = c.speed;
    ControlarGUI::time = c.time;
    ControlarGUI::nivel = c.nivel;
    frames(1);
    EXPECT_NEAR(ControlarGUI::time, c.timeAfter, 1e-4);
    EXPECT_EQ(label("Canvas/Distancia"), c.text);
  }
}

TEST_F(ControlarGUITest, ADeathShowsTheEndOfRunPanelOnceThenTheGameOverScreenOnceWhenFimIsCleared) {
  frames(2);
  EXPECT_FALSE(canvas->getBool("Fim"));
  player->setBool("Dead", true);
  frames(1);
  EXPECT_TRUE(canvas->getBool("Fim"));
  EXPECT_FALSE(hud->entrou);
  frames(30);  // the panel stays; nothing else happens
  EXPECT_FALSE(gameOverShown());
  // Clearing "Fim" while "Dead" is still set is what lets the display go on to the game-over
  // screen.
  canvas->setBool("Fim", false);  // the panel is done, the runner still dead
  frames(1);
  EXPECT_TRUE(gameOverShown());
  EXPECT_FALSE(canvas->getBool("Fim"));  // the panel is not offered again
  // Closed by hand with the runner still dead: the display must not open it a second time, and the
  // journal count below confirms it.
  object("Canvas/GameOver").setActive(false);
  frames(30);
  EXPECT_FALSE(gameOverShown());
  EXPECT_EQ(gameOverOpenings(), 1);
}

TEST_F(ControlarGUITest, AfterAReviveTheNextDeathOpensTheGameOverScreenInThatFrame) {
  player->setBool("Dead", true);
  frames(1);
  // The panel has been offered once in this run, and that is remembered through the revive. "Fim"
  // going off with the runner alive opens nothing, and the second death skips the panel.
  player->setBool("Dead", false);  // revived: "Fim" cleared with the runner alive
  canvas->setBool("Fim", false);
  frames(30);
  EXPECT_FALSE(gameOverShown());
  player->setBool("Dead", true);
  frames(1);
  EXPECT_TRUE(gameOverShown());
  EXPECT_FALSE(canvas->getBool("Fim"));
}

// The pause key calls Pause each time: the second press resumes. Once the
// runner is dead the end-of-run and game-over panels are on top, and the
// game does not pause under them.
TEST_F(ControlarGUITest, PauseTogglesAndIsRefusedOnceTheRunnerIsDead) {
  hud->Pause();
  EXPECT_EQ(rf::timeScale(), 0);
  hud->Pause();
  EXPECT_EQ(rf::timeScale(), 1);
  EXPECT_FALSE(object("Canvas/Pausa").activeSelf());

  player->setBool("Dead", true);
  frames(1);
  hud->Pause();
  EXPECT_EQ(rf::timeScale(), 1);
  EXPECT_FALSE(object("Canvas/Pausa").activeSelf());
  player->setBool("Dead", false);
  // The refusal no longer rests on "Dead", which is off again; the game-over screen is up, and
  // "Fim" is still set from the frame above.
  object("Canvas/GameOver").setActive(true);
  hud->Pause();
  EXPECT_FALSE(object("Canvas/Pausa").activeSelf());
}

TEST_F(ControlarGUITest, ButtonsPauseResumeOpenTheTutorialAndChangeScene) {
  hud->Pause();
  EXPECT_EQ(rf::timeScale(), 0);
  EXPECT_TRUE(object("Canvas/Pausa").activeSelf());
  hud->Play();
  EXPECT_EQ(rf::timeScale(), 1);
  EXPECT_FALSE(object("Canvas/Pausa").activeSelf());
  hud->Tutorial();
  EXPECT_TRUE(object("Canvas/Tutorial").activeSelf());

  SceneController& loader = component<SceneController>("SceneController");
  const std::pair<int, const char*> cases[] = {{0, ""}, {1, "Jogo"}, {2, "UpGrade"}, {3, ""}};
  for (auto [level, scene] : cases) {
    SCOPED_TRACE(level);
    // Clears the previous case's request and stops time, so each call must set the time scale back
    // to 1 itself, whether or not it asks for a scene.
    loader.targetSceneName.clear();
    loader.startLoading = false;
    rf::setTimeScale(0);
    hud->LoadAddOnClick(level);
    EXPECT_EQ(rf::timeScale(), 1);
    EXPECT_EQ(loader.targetSceneName, scene);
    EXPECT_EQ(loader.startLoading, *scene != 0);
  }
}

TEST_F(ControlarGUITest, SteadyRunningAllocatesNothing) {
  PlayerController::SpeedGlobal = 6;
  hud->speed = 9;
  // The first frames may still allocate; counting starts after them.
  frames(5);
  rftest::AllocationCounter counter;
  for (int i = 0; i < 120; ++i) {
    // 120 frames of 3 points make 360, short of a level, so no boss copy falls into the count. The
    // bars, the speed ramp towards 9 and the distance keep changing all the while.
    ControlarGUI::xp += 3;
    world.frame(kFrame);
  }
  EXPECT_EQ(counter.count(), 0);
}

}  // namespace
