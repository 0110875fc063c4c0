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
  static void describe(TypeBuilder<Host>& d) { d.op("Ping", &Host::Ping); }
  std::vector<std::string> steps;
  void Ping() { steps.push_back("ping"); }

  // Waits once, notes its name, runs `then` and ends.
  Routine once(WaitAwaiter w, std::string name, std::function<void()> then = {}) {
    co_await w;
    steps.push_back(name);
    if (then) then();
  }
  // Notes "name frame" after each of n waits.
  Routine loop(WaitAwaiter w, std::string name, int n) {
    for (int i = 0; i < n; ++i) {
      co_await w;
      steps.push_back(name + " " + std::to_string(world().time().frameCount));
    }
  }

  Routine waitThen(WaitAwaiter w, std::string name) {
    steps.push_back(name + " start");
    co_await w;
    steps.push_back(name + " resumed");
  }
  // The wait follows the note, so ticker(n) logs tick 0 on starting and ends n frames later:
  // ticker(3) logs tick 2 in the second frame and ends in the third.
  Routine ticker(int n) {
    for (int i = 0; i < n; ++i) {
      steps.push_back("tick " + std::to_string(i));
      co_await nextFrame();
    }
  }
  // self is read only after the first wait; by then startRoutine has returned and the test has
  // stored the handle. The stopping call returns into the body, which runs on to the next co_await
  // and is not resumed from there.
  Routine stopsItself() {
    co_await nextFrame();
    steps.push_back("before");
    stopRoutine(self);
    co_await nextFrame();
    steps.push_back("never");
  }
  // Each generation starts the next and then ends. Generation 1 is noted at the start, 2 in the
  // first frame and 3 in the second; 3 starts nothing and ends in the third.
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
  // Members are built in declaration order: obj needs world, and host needs obj.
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
  // At scale 1 six frames make 0.1 s of game time and five only 0.083. At scale 0 game time stands
  // still, so even 600 frames are not enough, while real, next-frame and end-of-frame waits still
  // resume.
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
    // A case that expects no resume leaves its routine waiting; it must not live on into the next
    // case, where the time scale may differ.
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

// The order within a pass is the start order, whatever each one waited for
// and whenever it became due; delayed calls take their place in it. What a
// pass starts, and a wait for a routine that ends later in the pass, wait
// for the next pass; end-of-frame waits come after all of them.
TEST_F(RoutineTest, OnePassRunsWhatIsDueInStartOrderAcrossWaitKinds) {
  RoutineHandle r1, r6;
  r1 = host.startRoutine(host.once(waitSeconds(0.09), "r1"));
  host.invoke("Ping", 0.01);
  host.startRoutine(host.once(waitRealSeconds(0.05), "r3"));
  // r6 is captured by reference because it is assigned further down, before any frame runs this
  // body. r4 thus stops a later routine that is due in the same pass, and r6 must not appear in
  // the log.
  host.startRoutine(host.once(nextFrame(), "r4", [&] {
    host.stopRoutine(r6);
    host.startRoutine(host.once(waitSeconds(0), "r11"));
    host.startRoutine(host.once(endOfFrame(), "r12"));
    host.invoke("Ping", 0);
  }));
  host.startRoutine(host.once(waitSeconds(0.01), "r5"));
  r6 = host.startRoutine(host.once(nextFrame(), "r6"));
  RoutineHandle r8;
  // other is a reference because r8 is assigned only after this routine starts; it is read after
  // the first wait. The host comes in as a parameter, not a capture: the lambda object is gone
  // after this statement, while the routine's parameters live on in its frame.
  host.startRoutine([](Host& h, const RoutineHandle& other) -> Routine {
    co_await nextFrame();  // by now r8 has started
    co_await other;
    h.steps.push_back("r7");
  }(host, r8));
  r8 = host.startRoutine(host.once(waitSeconds(0.15), "r8"));
  host.startRoutine(host.waitsFor(r1));
  host.startRoutine(host.once(endOfFrame(), "r10"));
  host.startRoutine(host.once(waitSeconds(0.2), "late"));

  world.frame(0.1);
  // At 0.1 s r1 ends before the routine waiting for it has its turn, so "other ended" falls in the
  // same pass. r8 (0.15) and late (0.2) are not due yet.
  EXPECT_EQ(host.steps,
            (std::vector<std::string>{"r1", "ping", "r3", "r4", "r5", "other ended", "r10", "r12"}));
  host.steps.clear();
  world.frame(0.1);  // r7 comes before r8, which ends in this pass
  EXPECT_EQ(host.steps, (std::vector<std::string>{"r8", "late", "r11", "ping"}));
  host.steps.clear();
  world.frame(0.1);
  EXPECT_EQ(host.steps, (std::vector<std::string>{"r7"}));
}

// Routines that wait again keep their start order, frame after frame, even
// when one wait kind becomes another or a wait is longer than a frame.
TEST_F(RoutineTest, RoutinesThatWaitAgainKeepTheirStartOrder) {
  // Frames fall at about 0.017, 0.033, 0.050 and 0.067 s. The first 0.03 wait is due in frame 2;
  // the next counts from there, to 0.063, and is due in frame 4. So a appears only twice, but
  // first each time.
  host.startRoutine(host.loop(waitSeconds(0.03), "a", 4));
  host.startRoutine(host.loop(nextFrame(), "b", 4));
  host.startRoutine(host.loop(waitRealSeconds(0), "c", 4));
  host.startRoutine([](Host& h) -> Routine {
    co_await endOfFrame();
    h.steps.push_back("d eof");
    co_await nextFrame();
    h.steps.push_back("d next");
    co_await waitSeconds(0);
    h.steps.push_back("d timed");
  }(host));
  host.startRoutine(host.loop(waitSeconds(0), "e", 4));
  frames(4);
  EXPECT_EQ(host.steps, (std::vector<std::string>{"b 1", "c 1", "e 1", "d eof",                  //
                                                  "a 2", "b 2", "c 2", "d next", "e 2",          //
                                                  "b 3", "c 3", "d timed", "e 3", "a 4", "b 4",  //
                                                  "c 4", "e 4"}));
}

TEST_F(RoutineTest, StoppedFromInsideItselfNeverContinues) {
  host.self = host.startRoutine(host.stopsItself());
  frames(3);
  EXPECT_EQ(host.steps, (std::vector<std::string>{"before"}));
  EXPECT_EQ(world.routineCount(), 0u);
}

// A routine resumed by the frame pass is stopped by a routine it starts:
// it still runs to its next wait, never resumes, and the routines after it
// in the list keep their turn in this pass and the next (the stopper, started
// later, comes after them).
TEST_F(RoutineTest, StoppedByARoutineItStartsEndsAtItsNextWait) {
  host.self = host.startRoutine([](Host& h) -> Routine {
    co_await nextFrame();
    h.startRoutine([](Host& h2) -> Routine {
      h2.stopRoutine(h2.self);
      h2.steps.push_back("stopper");
      co_await nextFrame();
      h2.steps.push_back("stopper again");
    }(h));
    h.steps.push_back("after the stop");
    co_await nextFrame();
    h.steps.push_back("never");
  }(host));
  host.startRoutine(host.loop(nextFrame(), "next", 2));
  frames(3);
  EXPECT_EQ(host.steps,
            (std::vector<std::string>{"stopper", "after the stop", "next 1", "next 2", "stopper again"}));
  EXPECT_FALSE(world.isRoutineRunning(host.self));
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
  // Switching on again revives nothing: ticks 0 to 2 all come from the first routine, and the
  // second never logged its tick 0.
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

// A stopped routine's slot goes to the next one started; the wait the stopped
// one left behind must not wake its successor early, nor twice.
TEST_F(RoutineTest, AStoppedRoutinesWaitDoesNotWakeTheOneInItsPlace) {
  for (int kind = 0; kind < 5; ++kind) {
    host.steps.clear();
    RoutineHandle endsSoon = host.startRoutine(host.ticker(1));
    // Each of these waits falls due in frame 1 or 2, before the successor's 0.05 s is up in frame
    // 3. The explicit operator co_await turns the handle into a WaitAwaiter, so it fits the array.
    const WaitAwaiter waits[] = {nextFrame(), endOfFrame(), waitSeconds(0.02),
                                 waitRealSeconds(0.02), operator co_await(endsSoon)};
    RoutineHandle gone = host.startRoutine(host.once(waits[kind], "gone"));
    host.stopRoutine(gone);
    host.startRoutine(host.loop(waitSeconds(0.05), "next", 1));
    // The frame count runs on from one kind to the next, so the expected frame is relative: three
    // frames make 0.05 s, hence start + 3.
    const uint64_t start = world.time().frameCount;
    frames(5);
    std::erase_if(host.steps, [](const std::string& s) { return s.starts_with("tick"); });
    EXPECT_EQ(host.steps, (std::vector<std::string>{"next " + std::to_string(start + 3)})) << kind;
  }
}

TEST_F(RoutineTest, AwaitingAnotherRoutineResumesWhenItEnds) {
  RoutineHandle t = host.startRoutine(host.ticker(3));
  host.startRoutine(host.waitsFor(t));
  // After two frames ticker(3) has logged its last tick but is still in its last wait; it ends in
  // the third.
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
