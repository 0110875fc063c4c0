// The one loader: fade, loading scene, progress, the hold and the minimum
// time, the loader that survives and the second one that does not.

#include <algorithm>
#include <string>
#include <vector>

#include "ProgressFixture.h"
#include "platform/Animator.h"
#include "progress/GuiController.h"
#include "progress/SceneController.h"

using namespace progresstest;

namespace {

class SceneControllerTest : public ProgressFixture {
 protected:
  void SetUp() override {
    load("Inicio");
    loader = &component<SceneController>("SceneController");
  }
  void goTo(const char* scene) { component<GuiController>("GuiController").GoToScene(scene); }
  bool in(const char* scene) { return world.sceneName() == scene; }
  SceneController* loader = nullptr;
};

TEST_F(SceneControllerTest, FadeThenLoadingSceneThenTheTargetHeldForOneGameSecond) {
  goTo("Destino");
  EXPECT_FALSE(loader->isLoading);  // the loader starts in its next frame
  world.frame(kFrame);
  EXPECT_TRUE(loader->isLoading);
  EXPECT_EQ(component<rf::Animator>("FadeImage").currentStateName(), "FadeIn");

  // The fade's length (0.5 game seconds) passes in the scene being left.
  const double fadeStart = world.time().time;
  ASSERT_TRUE(frameUntil([&] { return in("LoadingScene"); }));
  EXPECT_GE(world.time().time, fadeStart + 0.5);
  EXPECT_LT(world.time().time, fadeStart + 0.5 + 4 * kFrame);

  // The target's load starts in the next frame; from then on the label
  // shows its progress, and the target waits for its time.
  world.frame(kFrame);
  const double loadStart = world.time().time;
  std::vector<std::string> shown;
  while (in("LoadingScene") && world.time().time < loadStart + 3) {
    const std::string& t = label("Percent");
    if (shown.empty() || shown.back() != t) shown.push_back(t);
    world.frame(kFrame);
  }
  ASSERT_TRUE(in("Destino"));
  EXPECT_EQ(shown, (std::vector<std::string>{"0%", "33%", "100%"}));
  EXPECT_GE(world.time().time + 1e-9, loadStart + 1);
  EXPECT_LT(world.time().time, loadStart + 1 + 2 * kFrame);

  // The survivor is idle again and still the one in charge.
  EXPECT_FALSE(loader->isLoading);
  EXPECT_FALSE(loader->startLoading);
  EXPECT_EQ(loader->targetSceneName, "");
  EXPECT_EQ(SceneController::getInstance(), loader);
}

// Once the load reads 100 %, the hold is what the player waits for: its own
// bar fills over it, never going back, and is nearly full a frame before the
// switch (the last frame paints it full, then the scene changes).
TEST_F(SceneControllerTest, TheHoldBarFillsOverTheLeastLoadingTime) {
  goTo("Destino");
  ASSERT_TRUE(frameUntil([&] { return in("LoadingScene"); }));
  std::vector<float> hold;
  while (in("LoadingScene")) {
    hold.push_back(component<rf::Slider>("HoldBar").value());
    world.frame(kFrame);
    ASSERT_LT(hold.size(), 200u);
  }
  ASSERT_GT(hold.size(), 50u);
  EXPECT_TRUE(std::is_sorted(hold.begin(), hold.end()));
  EXPECT_LT(hold[hold.size() / 2], 70) << "halfway through the hold the bar is not full";
  EXPECT_GT(hold[hold.size() / 2], 30);
  EXPECT_GT(hold.back(), 95);
}

TEST_F(SceneControllerTest, TheBarAndTheLabelShowProgressOverNineTenths) {
  load("LoadingScene");
  struct Case {
    float progress;
    float bar;
    const char* label;
  };
  const Case cases[] = {
      {0.0f, 0, "0%"},        {0.3f, 33.333f, "33%"}, {0.45f, 50, "50%"},
      {0.6f, 66.667f, "67%"}, {0.9f, 100, "100%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.progress);
    float v = loader->mostrarProgresso(c.progress);
    EXPECT_NEAR(component<rf::Slider>("ProgessBar").value(), c.bar, 1e-3);
    EXPECT_EQ(label("Percent"), c.label);
    EXPECT_EQ(v == 100.0f, c.progress == 0.9f);  // only a held load reads exactly 100
  }
}

TEST_F(SceneControllerTest, ASecondLoaderDestroysItselfAndTheFirstKeepsWorking) {
  rf::Ref<rf::GameObject> first(&loader->gameObject());
  goTo("Destino");
  ASSERT_TRUE(frameUntil([&] { return in("Destino"); }));
  world.frame(kFrame);  // the newcomer's object goes at the end of its first frame
  ASSERT_TRUE(first);
  EXPECT_EQ(SceneController::getInstance(), loader);
  EXPECT_EQ(world.findObject("SceneController"), first.get());
  EXPECT_EQ(world.findComponent<SceneController>(), loader);

  goTo("Inicio");
  ASSERT_TRUE(frameUntil([&] { return in("Inicio"); }));
  world.frame(kFrame);
  EXPECT_TRUE(first);
  EXPECT_NE(world.findObject("Inicio"), nullptr);
  EXPECT_EQ(world.findComponent<SceneController>(), loader);
}

TEST_F(SceneControllerTest, ARequestFromAPausedGameLetsTimeRunForTheFadeAndTheHold) {
  rf::setTimeScale(0);
  goTo("Destino");
  EXPECT_EQ(rf::timeScale(), 1);
  const double start = world.time().time;
  ASSERT_TRUE(frameUntil([&] { return in("Destino"); }));
  // Fade (0.5) and the hold (1) both ran on game time.
  EXPECT_GE(world.time().time, start + 1.5);
}

TEST_F(SceneControllerTest, OnlyARequestBeforeTheTargetsLoadChangesTheDestination) {
  goTo("Destino");
  frames(3);       // fading
  goTo("Inicio");  // before the target's load: it counts
  ASSERT_TRUE(frameUntil([&] { return in("LoadingScene"); }));
  frames(2);  // the target's load has started
  loader->LoadScene("Destino");
  ASSERT_TRUE(frameUntil([&] { return world.findObject("Inicio") != nullptr; }));
  // The late request was dropped with the end of the load.
  EXPECT_FALSE(loader->startLoading);
  frames(120);
  EXPECT_TRUE(in("Inicio"));
}

// A target with no scene file is caught before the fade; one whose file
// cannot be built, on the loading screen. Either way the player lands in the
// menu, with one line saying why.
TEST_F(SceneControllerTest, ATargetThatCannotBeLoadedFallsBackToTheMenu) {
  struct Case {
    const char* target;
    bool early;  // caught before the fade: the fade already leads to the menu
    const char* line;
  };
  const Case cases[] = {
      {"Nenhuma", true, "Nenhuma.json: no such scene file; going back to the menu"},
      {"../Inicio", true, "scene name '../Inicio'"},
      {"Quebrada", false, "scene 'Quebrada' cannot be built; going back to the menu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    load("Inicio");
    loader = SceneController::getInstance();
    ::testing::internal::CaptureStderr();
    goTo(c.target);
    world.frame(kFrame);
    EXPECT_EQ(loader->targetSceneName == "Menu", c.early);
    bool sawLoading = false;
    ASSERT_TRUE(frameUntil([&] {
      sawLoading = sawLoading || in("LoadingScene");
      return in("Menu") && !loader->isLoading;
    }));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.line), std::string::npos) << err;
    EXPECT_TRUE(sawLoading);
    EXPECT_EQ(loader->targetSceneName, "");
    EXPECT_EQ(SceneController::getInstance(), loader);
  }
}

TEST_F(SceneControllerTest, AMenuThatCannotBeLoadedGivesTheLoadUp) {
  ::testing::internal::CaptureStderr();
  world.setAssetRoot(RUNFIRE_TEST_DATA "/nowhere");
  goTo("Menu");
  frames(120);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Menu.json: no such scene file; the load is given up"), std::string::npos) << err;
  EXPECT_TRUE(in("Inicio"));
  EXPECT_FALSE(loader->isLoading);
  EXPECT_FALSE(loader->startLoading);
  // It answers the next request.
  world.setAssetRoot(testAssets());
  loader->LoadScene("Destino");
  ASSERT_TRUE(frameUntil([&] { return in("Destino"); }));
}

TEST_F(SceneControllerTest, WithoutALoaderGoToSceneOnlyLetsTimeRun) {
  world.destroyImmediate(loader->gameObject());
  rf::setTimeScale(0);
  goTo("Destino");
  EXPECT_EQ(rf::timeScale(), 1);
  frames(200);
  EXPECT_TRUE(in("Inicio"));
}

// The game's own loading screen has the two pieces the loader looks for.
TEST(LoadingSceneAsset, HasTheBarFrom0To100AndThePercentLabel) {
  rf::World world;
  ASSERT_TRUE(world.loadSceneNow("LoadingScene")) << world.lastError();
  rf::GameObject* bar = world.findObject("ProgessBar");
  rf::GameObject* percent = world.findObject("Percent");
  ASSERT_TRUE(bar && percent);
  auto* slider = bar->getComponent<rf::Slider>();
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->minValue, 0);
  EXPECT_EQ(slider->maxValue, 100);
  EXPECT_NE(percent->getComponent<rf::Text>(), nullptr);
}

}  // namespace
