#include "platform/Routine.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/Describe.h"
#include "platform/World.h"

using namespace rf;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Runs whatever routine bodies a test hands it.
class Host : public Component {
 public:
  static void describe(TypeBuilder<Host>&) {}
  std::vector<std::string> steps;

  Routine waitThen(WaitAwaiter w, std::string name) {
    steps.push_back(name + " start");
    co_await w;
    steps.push_back(name + " resumed");
  }
  Routine ticker(int n) {
    for (int i = 0; i < n; ++i) {
      steps.push_back("tick " + std::to_string(i));
      co_await nextFrame();
    }
  }
  Routine stopsItself() {
    co_await nextFrame();
    steps.push_back("before");
    stopRoutine(self);
    co_await nextFrame();
    steps.push_back("never");
  }
  Routine restartsItself(int generation) {
    steps.push_back("gen " + std::to_string(generation));
    co_await nextFrame();
    if (generation < 3) self = startRoutine(restartsItself(generation + 1));
  }
  Routine destroysOwnObject() {
    world().destroy(gameObject());
    co_await nextFrame();
    steps.push_back("never");
  }
  Routine waitsFor(RoutineHandle other) {
    co_await other;
    steps.push_back("other ended");
  }
  Routine endOfFrameTwice() {
    co_await endOfFrame();
    steps.push_back("eof 1 frame " + std::to_string(world().time().frameCount));
    co_await endOfFrame();
    steps.push_back("eof 2 frame " + std::to_string(world().time().frameCount));
  }
  Routine empty() { co_return; }
  RoutineHandle self;
};
RF_COMPONENT(Host)

class RoutineTest : public ::testing::Test {
 protected:
  World world;
  GameObject& obj = world.createObject("Host");
  Host& host = obj.addComponent<Host>();
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(kFrame);
  }
  bool resumed(const std::string& name) const {
    return std::find(host.steps.begin(), host.steps.end(), name + " resumed") != host.steps.end();
  }
};

struct WaitCase {
  const char* name;
  WaitAwaiter wait;
  double timeScale;
  int frames;
  bool resumed;
};

TEST_F(RoutineTest, EachWaitKindAtTimeScaleZeroAndOne) {
  const WaitCase cases[] = {
      {"game 0.1 at 1", waitSeconds(0.1), 1, 6, true},
      {"game 0.1 at 1 too early", waitSeconds(0.1), 1, 5, false},
      {"game 0.1 at 0", waitSeconds(0.1), 0, 600, false},
      {"real 0.1 at 0", waitRealSeconds(0.1), 0, 6, true},
      {"real 0.1 at 0 too early", waitRealSeconds(0.1), 0, 5, false},
      {"next frame at 0", nextFrame(), 0, 1, true},
      {"end of frame at 0", endOfFrame(), 0, 1, true},
  };
  for (const WaitCase& c : cases) {
    host.steps.clear();
    world.time().timeScale = c.timeScale;
    host.startRoutine(host.waitThen(c.wait, c.name));
    frames(c.frames);
    EXPECT_EQ(resumed(c.name), c.resumed) << c.name;
    host.stopAllRoutines();
  }
}

TEST_F(RoutineTest, StartRunsToTheFirstWaitAtOnce) {
  host.startRoutine(host.waitThen(nextFrame(), "r"));
  EXPECT_EQ(host.steps, (std::vector<std::string>{"r start"}));
}

TEST_F(RoutineTest, EndOfFrameResumesOncePerFrame) {
  host.startRoutine(host.endOfFrameTwice());
  frames(2);
  EXPECT_EQ(host.steps, (std::vector<std::string>{"eof 1 frame 1", "eof 2 frame 2"}));
}

TEST_F(RoutineTest, RoutinesResumeInTheOrderTheyWereStarted) {
  host.startRoutine(host.waitThen(nextFrame(), "a"));
  host.startRoutine(host.waitThen(nextFrame(), "b"));
  host.startRoutine(host.waitThen(nextFrame(), "c"));
  host.steps.clear();
  frames(1);
  EXPECT_EQ(host.steps, (std::vector<std::string>{"a resumed", "b resumed", "c resumed"}));
}

TEST_F(RoutineTest, StoppedFromInsideItselfNeverContinues) {
  host.self = host.startRoutine(host.stopsItself());
  frames(3);
  EXPECT_EQ(host.steps, (std::vector<std::string>{"before"}));
  EXPECT_EQ(world.routineCount(), 0u);
}

TEST_F(RoutineTest, ARoutineThatRestartsItselfKeepsOneRunning) {
  host.self = host.startRoutine(host.restartsItself(1));
  frames(5);
  EXPECT_EQ(host.steps, (std::vector<std::string>{"gen 1", "gen 2", "gen 3"}));
  EXPECT_EQ(world.routineCount(), 0u);
}

TEST_F(RoutineTest, RoutineOfADestroyedObjectNeverResumes) {
  host.startRoutine(host.destroysOwnObject());
  frames(3);
  EXPECT_EQ(world.routineCount(), 0u);
  EXPECT_EQ(world.findObject("Host"), nullptr);
}

TEST_F(RoutineTest, SwitchingTheObjectOffEndsItsRoutinesAndStartingOnAnInactiveOneDoesNothing) {
  host.startRoutine(host.ticker(10));
  frames(2);
  obj.setActive(false);
  EXPECT_EQ(world.routineCount(), 0u);
  RoutineHandle h = host.startRoutine(host.ticker(10));
  EXPECT_FALSE(world.isRoutineRunning(h));
  obj.setActive(true);
  frames(2);
  EXPECT_EQ(host.steps, (std::vector<std::string>{"tick 0", "tick 1", "tick 2"}));
}

TEST_F(RoutineTest, HandlesOfEndedRoutinesAreHarmless) {
  RoutineHandle h = host.startRoutine(host.empty());
  EXPECT_FALSE(world.isRoutineRunning(h));
  host.stopRoutine(h);
  RoutineHandle live = host.startRoutine(host.ticker(5));  // may reuse the slot
  host.stopRoutine(h);
  EXPECT_TRUE(world.isRoutineRunning(live));
}

TEST_F(RoutineTest, AwaitingAnotherRoutineResumesWhenItEnds) {
  RoutineHandle t = host.startRoutine(host.ticker(3));
  host.startRoutine(host.waitsFor(t));
  frames(2);
  EXPECT_EQ(std::count(host.steps.begin(), host.steps.end(), "other ended"), 0);
  frames(3);
  EXPECT_EQ(std::count(host.steps.begin(), host.steps.end(), "other ended"), 1);
}

TEST_F(RoutineTest, FramesReturnToThePool) {
  size_t before = RoutinePool::outstanding();
  for (int i = 0; i < 100; ++i) host.startRoutine(host.ticker(2));
  EXPECT_GT(RoutinePool::outstanding(), before);
  frames(3);
  EXPECT_EQ(RoutinePool::outstanding(), before);
}

}  // namespace
