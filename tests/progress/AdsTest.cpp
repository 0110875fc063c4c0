// The rewarded revive: the request, the frozen game, the answer, the revive
// by level, and the hand-over to the game-over screen.

#include <string>
#include <vector>

#include "ProgressFixture.h"
#include "level/SpawnCenario.h"
#include "platform/Animator.h"
#include "platform/Log.h"
#include "progress/Ads.h"
#include "progress/ControlarGUI.h"

using namespace progresstest;

namespace {

// Follows a rewarded revive from the runner's death to the answer of the fixture's scripted video.
// die() brings the run to its end-of-run panel, ShoAds() asks for the video and stops the game's
// time, and a later frame brings the queued result to Ads, which revives the runner or opens the
// game-over screen and lets time run again. The tests read the outcome from the animators' flags,
// the static values of PlayerController and the objects left in the scene. "Fim" is both a flag of
// the canvas animator and the tag by which segments are counted.
class AdsTest : public ProgressFixture {
 protected:
  void SetUp() override {
    // Short enough for the answer to come within the 120 frames that answered() waits.
    video.setDuration(0.25);
    load("Corrida");
    ads = &component<Ads>("Canvas");
    player = &component<rf::Animator>("Player");
    canvas = &component<rf::Animator>("Canvas");
  }
  // The runner dies at `nivel` after three segments were placed.
  void die(int nivel = 1) {
    PlayerController::SpeedGlobal = 6;
    // The horizontal scale a full life bar gets back on a revive; the 0.8 set further down is the
    // height that must survive it.
    PlayerController::maxBarra = 0.5f;
    auto& streamer = component<SpawnCenario>("SpawnCenario");
    for (int i = 0; i < 3; ++i) streamer.colocaObjeto();
    frames(1);
    ControlarGUI::nivel = nivel;
    PlayerController::SpeedGlobal = 0;
    PlayerController::lifeAcaba = 0;
    object("Canvas/Vida").transform().setLocalScale({0, 0.8f, 1});
    player->setBool("Dead", true);
    frames(1);  // the display shows the end-of-run panel
    // In a helper, a failed ASSERT leaves only die(); the calling test goes on.
    ASSERT_TRUE(canvas->getBool("Fim"));
  }
  // Frames until the video has answered (time runs again).
  bool answered() {
    // Only tells something after a request has set the scale to 0, since 1 is also the normal
    // state.
    return frameUntil([] { return rf::timeScale() == 1; }, 120);
  }
  int segments() {
    int n = 0;
    // Segments already marked for destruction are left out of the count.
    for (rf::GameObject* r : world.roots()) n += r->tag() == "Fim" && !r->isDestroying();
    return n;
  }
  Ads* ads = nullptr;
  rf::Animator* player = nullptr;
  rf::Animator* canvas = nullptr;
};

TEST_F(AdsTest, TheRequestFreezesTheGameUntilTheAnswerAndAnEmptyPlacementMeansTheDefault) {
  die();
  video.queueResult(rf::VideoResult::Skipped);
  ads->ShoAds("");
  EXPECT_EQ(rf::timeScale(), 0);
  EXPECT_EQ(video.requests(), 1);
  EXPECT_EQ(video.lastPlacement(), "reawardedVideo");
  const double frozenAt = world.time().time;
  frames(5);
  EXPECT_EQ(world.time().time, frozenAt);
  EXPECT_TRUE(canvas->getBool("Fim"));
  ASSERT_TRUE(answered());
  EXPECT_FALSE(canvas->getBool("Fim"));
}

TEST_F(AdsTest, OnlyADeadRunnerGetsTheOfferAndOnlyOncePerRun) {
  ads->ShoAds("");  // alive
  EXPECT_EQ(video.requests(), 0);
  // A refused request must not stop time, because no answer would follow to start it again.
  EXPECT_EQ(rf::timeScale(), 1);
  die();
  video.queueResult(rf::VideoResult::Finished);
  ads->ShoAds("outraZona");
  EXPECT_EQ(video.lastPlacement(), "outraZona");
  ASSERT_TRUE(answered());
  player->setBool("Dead", true);  // dies again
  ads->ShoAds("");
  EXPECT_EQ(video.requests(), 1);
  EXPECT_EQ(rf::timeScale(), 1);
}

TEST_F(AdsTest, AFinishedVideoRevivesWithFullLifeInvulnerableOnAFreshSegment) {
  store.setFloat("vidaPlayer", 2500);
  die(3);
  ASSERT_EQ(segments(), 3);
  video.queueResult(rf::VideoResult::Finished);
  ads->ShoAds("");
  ASSERT_TRUE(answered());
  EXPECT_EQ(PlayerController::Life, 2500);
  EXPECT_EQ(PlayerController::lifeAcaba, 2500);
  // Width from maxBarra, height kept from before the death.
  EXPECT_EQ(object("Canvas/Vida").transform().localScale(), (rf::Vec3{0.5f, 0.8f, 0}));
  EXPECT_FALSE(player->getBool("Dead"));
  EXPECT_TRUE(player->getBool("Renascer"));
  EXPECT_TRUE(PlayerController::invuneravel);
  EXPECT_TRUE(PlayerController::c);
  EXPECT_TRUE(canvas->getBool("Trans"));
  EXPECT_FALSE(canvas->getBool("Fim"));
  EXPECT_FALSE(object("Canvas/FimDeJogo").activeSelf());
  EXPECT_FALSE(object("Canvas/GameOver").activeSelf());
  EXPECT_EQ(PlayerController::SpeedGlobal, 6.5f);
  // Every segment placed before is gone; one new one stands ahead.
  frames(1);
  EXPECT_EQ(segments(), 1);
  // The run goes on: the display does not open the game-over screen.
  frames(30);
  // The display opens that screen when the runner is dead and "Fim" is cleared, so the revive has
  // to clear "Dead" too.
  EXPECT_FALSE(object("Canvas/GameOver").activeSelf());
}

TEST_F(AdsTest, TheReviveSpeedFollowsTheLevelAndAnUnsetLifeGives1000) {
  // Half a unit more for every two levels, from 6 up to 8.5 at level 12. Levels from 13 on, and
  // also 0 and negative ones, get 9.
  const std::pair<int, float> byLevel[] = {{1, 6},    {2, 6},    {3, 6.5f}, {4, 6.5f}, {5, 7},     {6, 7},
                                           {7, 7.5f}, {8, 7.5f}, {9, 8},    {10, 8},   {11, 8.5f}, {12, 8.5f},
                                           {13, 9},   {20, 9},   {0, 9},    {-4, 9}};
  for (auto [nivel, speed] : byLevel) {
    SCOPED_TRACE(nivel);
    ControlarGUI::nivel = nivel;
    PlayerController::SpeedGlobal = 0;
    // Called directly, so the limit of one offer per run does not stop the repeated revives.
    ads->HandleShowResult(rf::VideoResult::Finished);
    EXPECT_EQ(PlayerController::SpeedGlobal, speed);
    EXPECT_EQ(PlayerController::Life, 1000);  // "vidaPlayer" is not stored
    EXPECT_EQ(PlayerController::lifeAcaba, 1000);
  }
}

TEST_F(AdsTest, ASkippedOrFailedVideoOpensTheGameOverScreenOnceAndLetsTimeRun) {
  for (rf::VideoResult r : {rf::VideoResult::Skipped, rf::VideoResult::Failed}) {
    SCOPED_TRACE(rf::toString(r));
    // Loads the scene afresh, which renews the offer and the three pointers. The journal is
    // cleared afterwards so that it holds this case's openings only.
    SetUp();
    rftest::journal().clear();
    die();
    video.queueResult(r);
    ads->ShoAds("");
    ASSERT_TRUE(answered());
    EXPECT_TRUE(object("Canvas/GameOver").activeSelf());
    EXPECT_FALSE(canvas->getBool("Fim"));
    EXPECT_TRUE(player->getBool("Dead"));
    EXPECT_EQ(segments(), 3);
    // Dead with "Fim" cleared is also the state in which the display itself opens the screen, so
    // these frames would show a second opening.
    frames(30);
    int openings = 0;
    for (const std::string& line : rftest::journal()) openings += line == "GameOver.activate";
    EXPECT_EQ(openings, 1);
  }
}

TEST_F(AdsTest, AnAnswerThatArrivesAfterTheSceneIsGoneReachesNobody) {
  die();
  video.queueResult(rf::VideoResult::Finished);
  ads->ShoAds("");
  load("Inicio");
  // Both values serve as markers: an Ads that still got the Finished result would set the scale to
  // 1 and the speed above 0.
  rf::setTimeScale(0);
  frames(60);  // the answer comes and finds no Ads
  EXPECT_EQ(video.isShowing(), false);
  EXPECT_EQ(PlayerController::SpeedGlobal, 0);
  EXPECT_EQ(rf::timeScale(), 0);
}

TEST_F(AdsTest, TheCountdownShowsItsNumbersAndItsEndingsClearFim) {
  ads->Tempo(3);
  EXPECT_EQ(label("Canvas/FimDeJogo/Contagem"), "3");

  struct Case {
    const char* op;
    bool dead;
    bool gameOver;
  };
  // The first two endings open the game-over screen only for a dead runner; Des leaves it closed
  // even then.
  const Case cases[] = {{"PassarFase", true, true},
                        {"PassarFase", false, false},
                        {"TestePlataforma", true, true},
                        {"TestePlataforma", false, false},
                        {"Des", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.op << (c.dead ? " dead" : " alive"));
    SetUp();
    player->setBool("Dead", c.dead);
    canvas->setBool("Fim", true);
    rf::setTimeScale(0);
    rf::LogCapture log;
    std::string op = c.op;
    if (op == "PassarFase") ads->PassarFase();
    if (op == "TestePlataforma") ads->TestePlataforma();
    if (op == "Des") {
      rf::setTimeScale(1);
      // No frame runs before the checks, so Des has to show "Trans" and clear "Fim" before its
      // first wait.
      ads->startRoutine(ads->Des());
      EXPECT_TRUE(object("Canvas/Trans").activeSelf());
    }
    EXPECT_FALSE(canvas->getBool("Fim"));
    EXPECT_EQ(rf::timeScale(), 1);
    EXPECT_EQ(object("Canvas/GameOver").activeSelf(), c.gameOver);
    EXPECT_EQ(log.lines(),
              op == "TestePlataforma" ? std::vector<std::string>{"iqenrgoqn"} : std::vector<std::string>{});
  }
}

}  // namespace
