/*
 * Checks how a World changes scenes: at once, on request at a frame's end, or through an
 * asynchronous load watched by its SceneLoad handle. The fixture writes small scene files into a
 * temporary folder and points the world at it; tests then load them by name and step frames.
 * Results are read from the objects the world can find, the journal Probe writes and a static tick
 * count. The last two outlive the objects, so the fixture resets them before each of its tests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Probe.h"
#include "platform/Describe.h"
#include "platform/World.h"

using namespace rf;
using rftest::journal;
using rftest::Probe;
namespace fs = std::filesystem;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Counts once when its routine starts and once for each resume after that. The count is static, so
// it can still be read after the object is gone.
class Ticker : public Component {
 public:
  static void describe(TypeBuilder<Ticker>&) {}
  static int ticks;
  void onCreate() override { startRoutine(tick()); }
  Routine tick() {
    for (;;) {
      ++ticks;
      co_await nextFrame();
    }
  }
};
int Ticker::ticks = 0;
RF_COMPONENT(Ticker)

// Starts the load of "Second" from its own creation, the way a loading
// screen starts the load of the scene it announces.
class SceneHopper : public Component {
 public:
  static void describe(TypeBuilder<SceneHopper>&) {}
  void onCreate() override { world().loadSceneAsync("Second"); }
};
RF_COMPONENT(SceneHopper)

class SceneLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep runs side by side from sharing, and deleting, one another's
    // folder.
    dir = fs::temp_directory_path() / ("runfire-scenes-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes/First.json") << R"({ "objects": [
        { "name": "Old", "components": [ { "type": "Ticker" } ] },
        { "name": "Loader", "keep": true, "components": [ { "type": "Probe" } ] } ] })";
    std::ofstream(dir / "scenes/Second.json")
        << R"({ "objects": [ { "name": "New", "components": [ { "type": "Probe" } ] } ] })";
    world.setAssetRoot(dir.string());
    journal().clear();
    Ticker::ticks = 0;
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
  World world;
};

TEST_F(SceneLoadTest, ProgressRisesHoldsAtNineTenthsAndFinishesWhenAllowed) {
  ASSERT_TRUE(world.loadSceneNow("First")) << world.lastError();
  SceneLoad* load = world.loadSceneAsync("Second");
  // Set before the first frame, so the load cannot activate in any of the ten below.
  load->allowActivation = false;
  std::vector<float> seen;
  for (int i = 0; i < 10; ++i) {
    world.frame(kFrame);
    seen.push_back(load->progress());
  }
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
  EXPECT_GT(seen.front(), 0.0f);
  EXPECT_EQ(seen.back(), 0.9f);  // exactly, while activation is forbidden
  EXPECT_FALSE(load->isDone());
  EXPECT_NE(world.findObject("Old"), nullptr);
  EXPECT_EQ(world.findObject("New"), nullptr);  // built but not in the scene yet
  load->allowActivation = true;
  // One more frame is enough, since the new objects were already built while the load was held.
  world.frame(kFrame);
  EXPECT_TRUE(load->isDone());
  EXPECT_EQ(load->progress(), 1.0f);
  EXPECT_EQ(world.sceneName(), "Second");
  EXPECT_NE(world.findObject("New"), nullptr);
}

TEST_F(SceneLoadTest, SurvivorsStayAndTheOldSceneGoesWithItsRoutines) {
  ASSERT_TRUE(world.loadSceneNow("First"));
  // A Ref turns empty when its object is destroyed, which is how the test tells the end of Old
  // from the survival of Loader, marked "keep" in its data.
  Ref<GameObject> old(world.findObject("Old"));
  Ref<GameObject> loader(world.findObject("Loader"));
  world.frame(kFrame);
  int ticks = Ticker::ticks;
  EXPECT_GT(ticks, 0);
  world.requestScene("Second");
  world.frame(kFrame);  // the change happens at the end of this frame
  EXPECT_FALSE(old);
  ASSERT_TRUE(loader);
  EXPECT_TRUE(loader->activeInHierarchy());
  EXPECT_NE(world.findObject("New"), nullptr);
  // Read after the change, because the old routine may still tick in the frame that ends with it.
  int after = Ticker::ticks;
  for (int i = 0; i < 5; ++i) world.frame(kFrame);
  EXPECT_EQ(Ticker::ticks, after);  // the old scene's routine never resumes
  EXPECT_EQ(world.routineCount(), 0u);
  // The survivor was created once; the new object once.
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "Loader.create"), 1);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "New.create"), 1);
}

TEST_F(SceneLoadTest, ASceneThatLoadsTheNextWhileItIsCreatedHandsOver) {
  std::ofstream(dir / "scenes/Hop.json") << R"({ "objects": [
      { "name": "Hop A", "components": [ { "type": "SceneHopper" } ] }, { "name": "Hop B" } ] })";
  ASSERT_TRUE(world.loadSceneNow("First"));
  world.loadSceneAsync("Hop");  // its handle ends with the hopper's own load
  std::vector<std::string> scenes;
  for (int i = 0; i < 10; ++i) {
    world.frame(kFrame);
    // Notes a scene only when it differs from the last one noted, so ten frames shrink to the
    // order of changes.
    if (scenes.empty() || scenes.back() != world.sceneName()) scenes.push_back(world.sceneName());
  }
  EXPECT_EQ(scenes, (std::vector<std::string>{"First", "Hop", "Second"}));
  // Hop B goes when Second replaces Hop, while Loader, kept since First, outlives both changes.
  EXPECT_NE(world.findObject("New"), nullptr);
  EXPECT_EQ(world.findObject("Hop B"), nullptr);
  EXPECT_NE(world.findObject("Loader"), nullptr);
}

// Names are names: none may lead out of its folder (a file that exists one
// level up, outside the scenes and templates folders, is never read).
TEST_F(SceneLoadTest, NamesThatWouldLeaveTheirFolderAreRefusedWithTheReason) {
  std::ofstream(dir / "Outside.json") << R"({ "objects": [ { "name": "Escaped" } ] })";
  struct Case {
    std::string name;
    const char* why;
  };
  // "../Outside" holds both '/' and '..'; the slash is the reason expected, which fixes the one
  // that gets reported.
  const Case cases[] = {{"../Outside", "holds '/'"},
                        {"..", "holds '..'"},
                        {"a\\b", "holds '\\'"},
                        {std::string("Fir\x01st"), "control character"},
                        {"", "is empty"},
                        {std::string(5000, 'x'), "longer than 200 bytes"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 20));
    EXPECT_EQ(world.loadTemplate(c.name), nullptr);
    EXPECT_NE(world.lastError().find(c.why), std::string::npos) << world.lastError();
    EXPECT_FALSE(world.loadSceneNow(c.name));
    EXPECT_NE(world.lastError().find(c.why), std::string::npos) << world.lastError();
    // The asynchronous call hands back a load even for a refused name. The reason is read from
    // that load, which must not finish although activation is allowed.
    SceneLoad* load = world.loadSceneAsync(c.name);
    load->allowActivation = true;
    world.frame(kFrame);
    world.frame(kFrame);
    EXPECT_FALSE(load->isDone());
    EXPECT_NE(load->error().find(c.why), std::string::npos) << load->error();
  }
  EXPECT_EQ(world.findObject("Escaped"), nullptr);
  // A well-formed name without a file gets a different reason, so refusal and absence can be told
  // apart.
  EXPECT_EQ(world.loadTemplate("Missing Template"), nullptr);
  EXPECT_NE(world.lastError().find("no template named"), std::string::npos) << world.lastError();
}

TEST_F(SceneLoadTest, ALoadOfABrokenSceneReportsAndKeepsTheCurrentOne) {
  std::ofstream(dir / "scenes/Bad.json") << "{ nope";
  ASSERT_TRUE(world.loadSceneNow("First"));
  SceneLoad* load = world.loadSceneAsync("Bad");
  for (int i = 0; i < 5; ++i) world.frame(kFrame);
  EXPECT_FALSE(load->isDone());
  EXPECT_NE(load->error().find("Bad.json:1:"), std::string::npos) << load->error();
  EXPECT_NE(world.findObject("Old"), nullptr);
}

}  // namespace

namespace {

TEST(SceneLoadEnd, AWorldEndingWithALoadStillHeldGoesCleanly) {
  auto dir = fs::temp_directory_path() / ("runfire-scenes-held-" + std::to_string(::getpid()));
  fs::create_directories(dir / "scenes");
  std::ofstream(dir / "scenes/Held.json") << R"({ "objects": [ { "name": "Waiting" } ] })";
  {
    World world;
    world.setAssetRoot(dir.string());
    SceneLoad* load = world.loadSceneAsync("Held");
    // Keeps the built object out of the scene, so the load still holds it when the world ends at
    // the closing brace.
    load->allowActivation = false;
    for (int i = 0; i < 5; ++i) world.frame(kFrame);
    EXPECT_EQ(load->progress(), 0.9f);
  }  // the held objects go with the world, once
  fs::remove_all(dir);
}

}  // namespace
