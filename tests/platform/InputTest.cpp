/*
 * Feeds raw key, pointer and touch events to an Input and checks what game logic reads after each
 * beginFrame(). Events collect between frames and that call turns them into one consistent state,
 * spreading changes over several frames where a single one could not show them. Buttons and
 * pointer run through one shared table of edge cases, while touches are compared as whole lists of
 * id, phase, position and movement. The rest covers key capture, a steady frame that allocates
 * nothing, the conversion from screen to world and the replaceable global instance.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/Input.h"
#include "support/AllocationCounter.h"

namespace rf {
namespace {

// ---------------------------------------------------------------- buttons

// One change fed to a button by a physical key, or to the pointer.
enum Ev { Down, Up };

// What logic can read about a button in one frame. Pressed and released may both be true while
// down is false: that is a tap which began and ended between two frames.
struct Seen {
  bool down, pressed, released;
  bool operator==(const Seen&) const = default;
};

// Lets the test framework print readable values when a comparison fails, instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << "{down " << s.down << ", pressed " << s.pressed << ", released " << s.released << "}";
}

// Both vectors are indexed by frame and need the same length, because the tests loop over the fed
// events and index the expected values without a check. An empty inner list is a frame in which
// nothing changed.
struct EdgeCase {
  const char* name;
  std::vector<std::vector<Ev>> fedBeforeFrame;  // what the back end feeds before each frame
  std::vector<Seen> seenInFrame;                // what the logic reads in that frame
  bool onePhysicalSource;                       // every Down follows an Up, so the pointer can replay it
};

// One frame can show a press followed by its release, but not a release followed by a new press;
// that press waits for the next frame. So Down, Up, Down gives a tap and then a hold. Presses from
// several keys are counted: after two Downs one Up leaves the button held with no edge. The count
// does not go below zero, so a stray Up cannot swallow the next Down.
const EdgeCase kEdgeCases[] = {
    {"press, hold, release",
     {{Down}, {}, {Up}, {}},
     {{true, true, false}, {true, false, false}, {false, false, true}, {false, false, false}},
     true},
    {"press and release inside one frame is a tap, not a hold",
     {{Down, Up}, {}},
     {{false, true, true}, {false, false, false}},
     true},
    {"release and press again inside one frame: released now, pressed next frame",
     {{Down}, {Up, Down}, {}, {}},
     {{true, true, false}, {false, false, true}, {true, true, false}, {true, false, false}},
     true},
    {"two taps inside one frame are two taps on consecutive frames",
     {{Down, Up, Down, Up}, {}, {}},
     {{false, true, true}, {false, true, true}, {false, false, false}},
     true},
    {"tap then press inside one frame ends held",
     {{Down, Up, Down}, {}, {}},
     {{false, true, true}, {true, true, false}, {true, false, false}},
     true},
    {"two keys on one button: releasing one of them keeps it held",
     {{Down, Down}, {Up}, {}, {Up}},
     {{true, true, false}, {true, false, false}, {true, false, false}, {false, false, true}},
     false},
    {"one key bounced while another holds the button makes no edge",
     {{Down, Down}, {Up, Down}, {}},
     {{true, true, false}, {true, false, false}, {true, false, false}},
     false},
    {"a release without a press is ignored and the next press still counts",
     {{Up}, {Down}, {Up, Up}, {Down}},
     {{false, false, false}, {true, true, false}, {false, false, true}, {true, true, false}},
     false},
};

Seen buttonSeen(const Input& in, const char* name) {
  return {in.isButtonDown(name), in.isButtonPressed(name), in.isButtonReleased(name)};
}

TEST(InputButtons, EdgesAcrossFrames) {
  for (const EdgeCase& c : kEdgeCases) {
    SCOPED_TRACE(c.name);
    Input in;
    for (size_t f = 0; f < c.fedBeforeFrame.size(); ++f) {
      // All events of a frame are fed before beginFrame(), in their order. The edges depend on
      // that order, not only on the final state.
      for (Ev e : c.fedBeforeFrame[f]) e == Down ? in.pressButton("Jump") : in.releaseButton("Jump");
      in.beginFrame();
      EXPECT_EQ(buttonSeen(in, "Jump"), c.seenInFrame[f]) << "frame " << f;
    }
  }
}

TEST(InputButtons, PointerButtonHasTheSameEdges) {
  for (const EdgeCase& c : kEdgeCases) {
    // The pointer is fed a state, not presses to be counted, so rows with two holders or stray
    // releases have no pointer equivalent and are skipped.
    if (!c.onePhysicalSource) continue;
    SCOPED_TRACE(c.name);
    Input in;
    for (size_t f = 0; f < c.fedBeforeFrame.size(); ++f) {
      for (Ev e : c.fedBeforeFrame[f]) in.setPointerButton(e == Down);
      in.beginFrame();
      Seen seen{in.isPointerDown(), in.isPointerPressed(), in.isPointerReleased()};
      EXPECT_EQ(seen, c.seenInFrame[f]) << "frame " << f;
    }
  }
}

TEST(InputButtons, PointerRepeatsOfTheSameStateAreNotChanges) {
  Input in;
  // If repeats were counted as key presses are, two more calls would be needed to let go. Here the
  // first false already releases, and the second adds no further edge.
  in.setPointerButton(true);
  in.setPointerButton(true);
  in.beginFrame();
  in.setPointerButton(false);
  in.setPointerButton(false);
  in.beginFrame();
  EXPECT_EQ((Seen{in.isPointerDown(), in.isPointerPressed(), in.isPointerReleased()}),
            (Seen{false, false, true}));
  in.beginFrame();
  EXPECT_FALSE(in.isPointerReleased());
}

TEST(InputButtons, ButtonsAreIndependentAndUnknownNamesReadUp) {
  Input in;
  in.addButton("Slide");
  // No addButton() call is needed before pressing. Reading a name that was never added, such as
  // "Fire", gives the up state and no error.
  in.pressButton("Jump");
  in.beginFrame();
  EXPECT_EQ(buttonSeen(in, "Slide"), (Seen{false, false, false}));
  EXPECT_EQ(buttonSeen(in, "Fire"), (Seen{false, false, false}));
  EXPECT_EQ(buttonSeen(in, "jump"), (Seen{false, false, false})) << "names are exact";
  // Adding a name again returns the same value as before, so callers may repeat the call without
  // making a second button.
  EXPECT_EQ(in.addButton("Jump"), in.addButton("Jump"));
  EXPECT_NE(in.addButton("Jump"), in.addButton("Slide"));
}

TEST(InputButtons, BurstOfChangesSettlesInTheFedState) {
  Input in;
  // At one tap per frame these 50 taps would go on for 50 frames. The loop below allows only 10,
  // so the surplus must be dropped or merged, while the final press must still survive as a hold.
  for (int i = 0; i < 50; ++i) {
    in.pressButton("Fire");
    in.releaseButton("Fire");
  }
  in.pressButton("Fire");
  bool settled = false;
  for (int f = 0; f < 10 && !settled; ++f) {
    in.beginFrame();
    settled = in.isButtonDown("Fire") && !in.isButtonPressed("Fire") && !in.isButtonReleased("Fire");
  }
  EXPECT_TRUE(settled) << "a burst must not keep producing edges for long";
  in.beginFrame();
  EXPECT_EQ(buttonSeen(in, "Fire"), (Seen{true, false, false}));
}

TEST(InputButtons, ReleaseAllLetsGoOfEverythingAndIgnoresLateKeyUps) {
  Input in;
  in.pressButton("Jump");
  in.pressButton("Jump");  // two keys
  in.setPointerButton(true);
  in.touchBegan(3, {10, 10});
  in.beginFrame();

  // Drops both holds on the button at once, where a single key-up would leave one. The logic still
  // gets its release edge at the next frame, and the touch ends as Canceled, so it cannot be taken
  // for a finger that was lifted.
  in.releaseAll();  // focus lost
  in.beginFrame();
  EXPECT_EQ(buttonSeen(in, "Jump"), (Seen{false, false, true}));
  EXPECT_TRUE(in.isPointerReleased());
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Canceled);

  // The holds were already cleared, so this must neither make the count negative nor add an edge.
  // The press after it then reads as a fresh one, with released false.
  in.releaseButton("Jump");  // a key-up that arrives after focus returns
  in.pressButton("Jump");
  in.beginFrame();
  EXPECT_EQ(buttonSeen(in, "Jump"), (Seen{true, true, false}));
  EXPECT_EQ(in.touchCount(), 0);
}

TEST(InputFrame, FedStateAppearsAtBeginFrameButScreenSizeAtOnce) {
  Input in;
  in.pressButton("Jump");
  in.setPointerPosition({40, 50});
  in.touchBegan(1, {5, 6});
  in.setScreenSize(800, 600);
  // Reads between feeding and beginFrame() still give the previous frame, so logic sees the same
  // state throughout a frame. The screen size is the exception and applies immediately.
  EXPECT_FALSE(in.isButtonDown("Jump"));
  EXPECT_EQ(in.pointerPosition(), (Vec2{0, 0}));
  EXPECT_EQ(in.touchCount(), 0);
  EXPECT_EQ(in.screenWidth(), 800);
  EXPECT_EQ(in.screenHeight(), 600);

  in.beginFrame();
  EXPECT_TRUE(in.isButtonDown("Jump"));
  EXPECT_EQ(in.pointerPosition(), (Vec2{40, 50}));
  EXPECT_EQ(in.touchCount(), 1);
}

// ---------------------------------------------------------------- touches

struct TouchSeen {
  int id;
  TouchPhase phase;
  Vec2 position, delta;
  bool operator==(const TouchSeen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TouchSeen& t) {
  return os << "{id " << t.id << ", phase " << static_cast<int>(t.phase) << ", at " << t.position.x << ","
            << t.position.y << ", delta " << t.delta.x << "," << t.delta.y << "}";
}

// Copies the values out, because the next beginFrame() changes what the Input reports.
std::vector<TouchSeen> touchesSeen(const Input& in) {
  std::vector<TouchSeen> out;
  for (int i = 0; i < in.touchCount(); ++i) {
    const Touch& t = in.touch(i);
    out.push_back({t.id, t.phase, t.position, t.deltaPosition});
  }
  return out;
}

using P = TouchPhase;

TEST(InputKeyCapture, ACapturedKeyShowsForOneFrameOnlyWhileCapturing) {
  Input in;
  // Fed while capture is off, so the key is dropped at once and does not wait for a later capture.
  in.captureKey("K");
  in.beginFrame();
  EXPECT_EQ(in.capturedKey(), "") << "nothing is captured without a capture on";

  in.setKeyCapture(true);
  EXPECT_TRUE(in.isCapturingKey());
  in.captureKey("K");
  // Only one key is kept between two frames and the first one wins, so "L" neither replaces "K"
  // nor turns up in the following frame.
  in.captureKey("L");
  EXPECT_EQ(in.capturedKey(), "") << "fed keys show at the next frame";
  in.beginFrame();
  EXPECT_EQ(in.capturedKey(), "K") << "the first key fed between two frames counts";
  in.beginFrame();
  EXPECT_EQ(in.capturedKey(), "");

  in.captureKey("M");
  // Switching capture off and on discards the waiting key. Without that, a new capture would begin
  // with a key meant for the old one.
  in.setKeyCapture(false);
  in.setKeyCapture(true);
  in.beginFrame();
  EXPECT_EQ(in.capturedKey(), "") << "a key fed before the capture was turned over is dropped";
}

TEST(InputTouches, PhasesAndMovementOverFrames) {
  Input in;
  in.touchBegan(7, {100, 200});
  in.beginFrame();
  EXPECT_EQ(touchesSeen(in), (std::vector<TouchSeen>{{7, P::Began, {100, 200}, {0, 0}}}));

  in.touchMoved(7, {110, 190});
  // Movement is measured from the position reported in the last frame: (100, 230) - (100, 200) =
  // (0, 30). The detour through (110, 190) leaves no trace.
  in.touchMoved(7, {100, 230});  // only where it is now counts
  in.beginFrame();
  EXPECT_EQ(touchesSeen(in), (std::vector<TouchSeen>{{7, P::Moved, {100, 230}, {0, 30}}}));

  in.beginFrame();
  EXPECT_EQ(touchesSeen(in), (std::vector<TouchSeen>{{7, P::Stationary, {100, 230}, {0, 0}}}));

  in.touchMoved(7, {100, 240});
  // The end takes precedence over the move in the same frame and brings its own position, so the
  // delta is 210 - 230 = -20 and not measured from the 240 in between.
  in.touchEnded(7, {100, 210});
  in.beginFrame();
  EXPECT_EQ(touchesSeen(in), (std::vector<TouchSeen>{{7, P::Ended, {100, 210}, {0, -20}}}));

  in.touchMoved(7, {0, 0});  // late events of an ended touch
  in.beginFrame();
  EXPECT_EQ(in.touchCount(), 0);
}

TEST(InputTouches, SwipeInsideOneFrameIsBeganThenEndedWithItsMovement) {
  Input in;
  in.touchBegan(1, {50, 300});
  in.touchMoved(1, {52, 280});
  in.touchEnded(1, {55, 260});
  in.beginFrame();
  // A touch shows one phase per frame, so the beginning comes first at its starting point and the
  // end waits. The next frame then carries the whole movement, (55, 260) - (50, 300) = (5, -40),
  // which swipe detection needs.
  EXPECT_EQ(touchesSeen(in), (std::vector<TouchSeen>{{1, P::Began, {50, 300}, {0, 0}}}));
  in.beginFrame();
  EXPECT_EQ(touchesSeen(in), (std::vector<TouchSeen>{{1, P::Ended, {55, 260}, {5, -40}}}));
  in.beginFrame();
  EXPECT_EQ(in.touchCount(), 0);
}

TEST(InputTouches, OrderOfBeginningIsKeptWhenTouchesEnd) {
  Input in;
  in.touchBegan(10, {1, 1});
  in.touchBegan(20, {2, 2});
  in.beginFrame();
  in.touchEnded(10, {1, 1});
  in.touchBegan(30, {3, 3});
  in.touchCanceled(20, {2, 5});
  in.beginFrame();
  // Ended and canceled touches keep their places for the frame that reports them, with the new
  // touch behind them. They leave in the next frame, and touch 30 moves up to index 0.
  EXPECT_EQ(touchesSeen(in), (std::vector<TouchSeen>{{10, P::Ended, {1, 1}, {0, 0}},
                                                     {20, P::Canceled, {2, 5}, {0, 3}},
                                                     {30, P::Began, {3, 3}, {0, 0}}}));
  in.touchMoved(30, {4, 3});
  in.beginFrame();
  EXPECT_EQ(touchesSeen(in), (std::vector<TouchSeen>{{30, P::Moved, {4, 3}, {1, 0}}}));
  EXPECT_EQ(in.touch(1).id, -1) << "an index past the count is no touch";
}

TEST(InputTouches, IdBeganAgainWhileLiveCancelsTheOldTouch) {
  Input in;
  in.touchBegan(4, {10, 10});
  in.beginFrame();
  in.touchBegan(4, {90, 90});  // the end of the first was lost
  in.touchMoved(4, {95, 90});
  in.beginFrame();
  // For one frame two entries share id 4, so an id alone does not identify a touch there. The old
  // one closes where it was last seen, and the new one's move waits a frame so that its Began
  // shows the starting point.
  EXPECT_EQ(touchesSeen(in),
            (std::vector<TouchSeen>{{4, P::Canceled, {10, 10}, {0, 0}}, {4, P::Began, {90, 90}, {0, 0}}}));
  in.beginFrame();
  EXPECT_EQ(touchesSeen(in), (std::vector<TouchSeen>{{4, P::Moved, {95, 90}, {5, 0}}}));
}

TEST(InputTouches, FullTableDropsExtraTouchesAndFreesEndedOnes) {
  Input in;
  // The bound is inclusive, which feeds one touch more than the table holds. The last one is
  // dropped without pushing out any that are already there.
  for (int id = 0; id <= Input::kMaxTouches; ++id) in.touchBegan(id, {float(id), 0});
  in.touchMoved(Input::kMaxTouches, {1, 1});  // the dropped one
  in.beginFrame();
  ASSERT_EQ(in.touchCount(), Input::kMaxTouches);
  EXPECT_EQ(in.touch(Input::kMaxTouches - 1).id, Input::kMaxTouches - 1);

  for (int id = 0; id < Input::kMaxTouches; ++id) in.touchEnded(id, {float(id), 0});
  in.beginFrame();  // all reported Ended, still in the table
  // The table is still full of touches that have been reported as ended. New ones must be able to
  // take their places straight away, or quick tapping with many fingers would lose touches.
  for (int id = 100; id < 100 + Input::kMaxTouches; ++id) in.touchBegan(id, {0, 0});
  in.beginFrame();
  ASSERT_EQ(in.touchCount(), Input::kMaxTouches);
  for (int i = 0; i < in.touchCount(); ++i) {
    EXPECT_EQ(in.touch(i).id, 100 + i);
    EXPECT_EQ(in.touch(i).phase, P::Began);
  }
}

TEST(InputFrame, SteadyFrameAllocatesNothing) {
  // A name too long for a string's inline buffer, so that a lookup building a
  // std::string would show up.
  const std::string_view longName = "ChargedSuperShotButton";
  Input in;
  in.addButton("Jump");
  in.addButton(longName);
  // One frame of mixed work: a tap, a button held under a long name, pointer moves, and a touch
  // that begins as the previous one ends, so the number of live touches stays small. The reads
  // include "Fire", which was never added, so a failed lookup is covered too.
  auto oneFrame = [&](int f) {
    in.pressButton("Jump");
    in.releaseButton("Jump");
    in.pressButton(longName);
    in.setPointerButton(f % 2 == 0);
    in.setPointerPosition({float(f), 1});
    in.touchBegan(f, {1, 1});
    in.touchMoved(f, {2, 3});
    in.touchEnded(f - 1, {0, 0});
    in.beginFrame();
    bool any = in.isButtonPressed("Jump") || in.isButtonDown(longName) || in.isButtonReleased("Fire");
    for (int i = 0; i < in.touchCount(); ++i) any = any || in.touch(i).deltaPosition.y > 0;
    return any;
  };
  // The first frames may allocate while buffers grow. The counter is created only afterwards, so
  // it measures the steady state alone.
  for (int f = 0; f < 5; ++f) oneFrame(f);
  rftest::AllocationCounter allocations;
  for (int f = 5; f < 50; ++f) oneFrame(f);
  EXPECT_EQ(allocations.count(), 0);
}

// ---------------------------------------------------------------- screenToWorld

struct WorldCase {
  const char* name;
  CameraView cam;
  Vec2 screen, world;
};

constexpr float kWide = 16.0f / 9.0f;

// In the letterbox rows the picture is 576 pixels high with its centre at y 384, so 288 pixels are
// 5 world units. Pixel y 672 is 288 above the centre and gives -1 + 5 = 4. Pixel y 0 is 384 below
// it, or 1 + 96/288 half heights, so points in the bars continue the same scale and are not
// clamped. A viewport with no width gives the camera position, which avoids a division by zero.
const WorldCase kWorldCases[] = {
    // Full-screen 16:9 camera.
    {"full screen: centre", {{10, 2}, 5, {0, 0, 1, 1}, 1920, 1080}, {960, 540}, {10, 2}},
    {"full screen: top right corner",
     {{10, 2}, 5, {0, 0, 1, 1}, 1920, 1080},
     {1920, 1080},
     {10 + 5 * kWide, 7}},
    {"full screen: bottom left corner", {{10, 2}, 5, {0, 0, 1, 1}, 1920, 1080}, {0, 0}, {10 - 5 * kWide, -3}},
    // 4:3 screen with bars above and below a 16:9 picture.
    {"letterbox: centre of the screen", {{3, -1}, 5, {0, 0.125f, 1, 0.75f}, 1024, 768}, {512, 384}, {3, -1}},
    {"letterbox: top edge of the viewport",
     {{3, -1}, 5, {0, 0.125f, 1, 0.75f}, 1024, 768},
     {512, 672},
     {3, 4}},
    {"letterbox: bottom edge of the viewport",
     {{3, -1}, 5, {0, 0.125f, 1, 0.75f}, 1024, 768},
     {512, 96},
     {3, -6}},
    {"letterbox: right edge",
     {{3, -1}, 5, {0, 0.125f, 1, 0.75f}, 1024, 768},
     {1024, 384},
     {3 + 5 * kWide, -1}},
    {"letterbox: bottom bar extrapolates",
     {{3, -1}, 5, {0, 0.125f, 1, 0.75f}, 1024, 768},
     {0, 0},
     {3 - 5 * kWide, -1 - 5 * (1 + 96.0f / 288.0f)}},
    // Wide screen with bars left and right.
    {"pillarbox: left edge of the viewport",
     {{0, 0}, 4, {0.1f, 0, 0.8f, 1}, 2400, 1080},
     {240, 1080},
     {-4 * kWide, 4}},
    {"empty viewport maps to the camera position", {{6, 7}, 5, {0, 0, 0, 1}, 800, 600}, {100, 100}, {6, 7}},
};

TEST(ScreenToWorld, CamerasAndViewports) {
  for (const WorldCase& c : kWorldCases) {
    SCOPED_TRACE(c.name);
    Vec2 w = screenToWorld(c.screen, c.cam);
    EXPECT_NEAR(w.x, c.world.x, 1e-4f);
    EXPECT_NEAR(w.y, c.world.y, 1e-4f);
  }
}

TEST(ScreenToWorld, AspectComesFromTheViewportInPixels) {
  // The aspect is that of the viewport, not the screen: 1024 / (0.75 * 768) = 16/9 on a 4:3
  // screen. The extra parentheses are needed because the macro would otherwise split its arguments
  // at the commas inside the braces.
  EXPECT_NEAR((CameraView{{}, 5, {0, 0.125f, 1, 0.75f}, 1024, 768}.aspect()), kWide, 1e-6f);
  EXPECT_NEAR((CameraView{{}, 5, {0.1f, 0, 0.8f, 1}, 2400, 1080}.aspect()), kWide, 1e-6f);
  EXPECT_NEAR((CameraView{{}, 5, {0, 0, 1, 1}, 1024, 768}.aspect()), 4.0f / 3.0f, 1e-6f);
}

// ---------------------------------------------------------------- access point

TEST(InputAccess, InstalledInstanceReplacesTheDefaultUntilRemoved) {
  // Remembers the address of the default instance, to show that removal brings back that same
  // object and not a new one.
  Input* builtIn = &input();
  Input mine;
  installInput(&mine);
  EXPECT_EQ(&input(), &mine);
  // Must happen before the local instance goes out of scope, since only its address was installed.
  installInput(nullptr);
  EXPECT_EQ(&input(), builtIn);
}

}  // namespace
}  // namespace rf
