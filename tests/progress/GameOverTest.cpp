// The game-over screen: the record, the distance, and the coins of the run
// counted into the stored total.

#include <string>
#include <vector>

#include "ProgressFixture.h"
#include "progress/ControlarGUI.h"
#include "progress/GameOver.h"
#include "progress/SceneController.h"

using namespace progresstest;

namespace {

class GameOverTest : public ProgressFixture {
 protected:
  void SetUp() override { load("Corrida"); }
  // The run ends: its distance and coins, then the screen comes up.
  void open(float distance, int coins) {
    ControlarGUI::time = distance;
    PlayerController::coins = coins;
    object("Canvas/GameOver").setActive(true);
    screen = &component<GameOver>("Canvas/GameOver");
  }
  float stored() const { return store.getFloat("Coins"); }
  // Runs `n` frames noting each new text of the two coin labels, and the
  // stored total after every frame.
  void watch(int n) {
    for (int i = 0; i < n; ++i) {
      note(total, label("Canvas/GameOver/Total"));
      note(run, label("Canvas/GameOver/Partida"));
      world.frame(kFrame);
      storedSeen.push_back(stored());
    }
    note(total, label("Canvas/GameOver/Total"));
    note(run, label("Canvas/GameOver/Partida"));
  }
  static void note(std::vector<std::string>& v, const std::string& s) {
    if (v.empty() || v.back() != s) v.push_back(s);
  }
  GameOver* screen = nullptr;
  std::vector<std::string> total, run;
  std::vector<float> storedSeen;
};

TEST_F(GameOverTest, TheRecordRisesOnlyToAStrictlyLongerRunAndBothShowTheirWholePart) {
  struct Case {
    float distance, record, recordAfter;
    const char* recordText;
    const char* distanceText;
  };
  const Case cases[] = {
      {152.9f, 100, 152.9f, "152", "152"},
      {100, 100, 100, "100", "100"},  // equal: left alone
      {40.5f, 100, 100, "100", "40"},
      {0.5f, 0, 0.5f, "0", "0"},  // a fresh store
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    SetUp();
    store.setFloat("Recorde", c.record);
    int writes = 0;
    store.setWriteObserver([&](std::string_view key, auto) { writes += key == "Recorde"; });
    open(c.distance, 0);
    store.setWriteObserver(nullptr);
    EXPECT_EQ(store.getFloat("Recorde"), c.recordAfter);
    EXPECT_EQ(writes, c.distance > c.record ? 1 : 0);
    EXPECT_EQ(label("Canvas/GameOver/Recorde"), c.recordText);
    EXPECT_EQ(label("Canvas/GameOver/Distancia"), c.distanceText);
  }
}

TEST_F(GameOverTest, SevenCoinsCountOverInFivesAndTheTotalEndsSevenHigher) {
  store.setFloat("Coins", 100);
  open(10, 7);
  watch(60);  // the first second: nothing moves
  EXPECT_EQ(storedSeen.back(), 100);
  watch(90);
  EXPECT_EQ(run, (std::vector<std::string>{"7", "2", "0"}));
  EXPECT_EQ(total, (std::vector<std::string>{"X100", "X105", "X107"}));
  EXPECT_EQ(stored(), 107);
  EXPECT_EQ(PlayerController::coins, 0);
  EXPECT_EQ(screen->temp, 107);
}

TEST_F(GameOverTest, ARunWithoutCoinsLeavesTheTotalAsItWas) {
  store.setFloat("Coins", 100);
  open(10, 0);
  watch(150);
  EXPECT_EQ(run, (std::vector<std::string>{"0"}));
  EXPECT_EQ(total, (std::vector<std::string>{"X100"}));
  for (float s : storedSeen) ASSERT_EQ(s, 100);
}

TEST_F(GameOverTest, CoinsTheSecondCannotCountAreSettledAtOnceWhenItEnds) {
  store.setFloat("Coins", 20);
  open(10, 1000);
  watch(150);
  ASSERT_GE(run.size(), 3u);
  EXPECT_EQ(run.back(), "0");
  EXPECT_EQ(total.back(), "X1020");
  // The labels jump from where the count had got to.
  EXPECT_GT(std::stoi(run[run.size() - 2]), 500);
  EXPECT_LT(std::stof(total[total.size() - 2].substr(1)), 500);
  EXPECT_EQ(stored(), 1020);
  EXPECT_EQ(PlayerController::coins, 0);
}

TEST_F(GameOverTest, LeavingEarlyStoresTheFullTargetAndAsksForTheScene) {
  store.setFloat("Coins", 100);
  open(10, 7);
  frames(30);
  screen->Scene("UpGrade");
  EXPECT_EQ(stored(), 107);
  SceneController& loader = component<SceneController>("SceneController");
  EXPECT_EQ(loader.targetSceneName, "UpGrade");
  EXPECT_TRUE(loader.startLoading);
  frames(150);  // the screen counts on until the loading scene replaces it
  EXPECT_EQ(stored(), 107);
}

TEST_F(GameOverTest, TheSceneGoingAwayDuringTheCountStillStoresTheFullTarget) {
  store.setFloat("Coins", 100);
  open(10, 400);
  frames(90);  // half way through the counting second
  ASSERT_LT(stored(), 500);
  world.destroyImmediate(object("Canvas"));
  EXPECT_EQ(stored(), 500);
}

TEST_F(GameOverTest, LeavingThroughAScreenThatNeverCameUpStoresNothing) {
  store.setFloat("Coins", 300);
  component<GameOver>("Canvas/GameOver").Scene("Menu");
  EXPECT_EQ(stored(), 300);
}

}  // namespace
