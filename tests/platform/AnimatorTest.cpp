#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/Animator.h"
#include "platform/DataFile.h"
#include "platform/Describe.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "support/AllocationCounter.h"

using namespace rf;

namespace {

// Records the operations that animation events call on it.
class AnimatorTestProbe : public Component {
 public:
  // Controller files call operations by these names. There is one for each kind of argument an
  // event can give, one without an argument, and two that disturb the animator while it is still
  // running its events.
  static void describe(TypeBuilder<AnimatorTestProbe>& d) {
    d.op("hit", &AnimatorTestProbe::hit);
    d.op("speed", &AnimatorTestProbe::speed);
    d.op("note", &AnimatorTestProbe::note);
    d.op("flag", &AnimatorTestProbe::flag);
    d.op("ping", &AnimatorTestProbe::ping);
    d.op("switchOff", &AnimatorTestProbe::switchOff);
    d.op("playOther", &AnimatorTestProbe::playOther);
  }
  void hit(int n) { calls.push_back("hit:" + std::to_string(n)); }
  void speed(float f) {
    // %g writes 2.0 as "2", so the expected text is "speed:2"; std::to_string would give
    // "2.000000".
    char buf[32];
    std::snprintf(buf, sizeof buf, "speed:%g", f);
    calls.push_back(buf);
  }
  void note(std::string s) { calls.push_back("note:" + s); }
  void flag(bool b) { calls.push_back(b ? "flag:true" : "flag:false"); }
  void ping() { calls.push_back("ping"); }
  // Switches `other` off, or this object when other is not set.
  void switchOff() {
    calls.push_back("switchOff");
    (other ? *other : gameObject()).setActive(false);
  }
  // Changes the state from inside an event callback. The Animator is looked up on the same object
  // and used unchecked, so the probe needs one beside it.
  void playOther(std::string state) {
    calls.push_back("play:" + state);
    getComponent<Animator>()->play(state);
  }

  // Grows in the order the events ran, which lets the tests compare order and number of calls in
  // one check.
  std::vector<std::string> calls;
  GameObject* other = nullptr;
};
// Registration makes the type known by name, so files can refer to "AnimatorTestProbe.hit" or list
// the component in a template.
RF_COMPONENT(AnimatorTestProbe)

// Something drawn, as tint and visible tracks see it.
class AnimatorTestVisual : public Component, public AnimatedVisual {
 public:
  static void describe(TypeBuilder<AnimatorTestVisual>&) {}
  void setAnimatedTint(Color c) override { tint = c; }
  void setAnimatedVisible(bool v) override { visible = v; }
  // Holds the last value a track delivered. `visible` starts true, so a false seen later must have
  // come from the track.
  Color tint{};
  bool visible = true;
};
RF_COMPONENT(AnimatorTestVisual)

// Stands in for the physics colliders when they are not linked in; the
// track only switches a collider component's enabled flag.
class AnimatorTestCollider : public Component {
 public:
  static void describe(TypeBuilder<AnimatorTestCollider>&) {}
};

// A concrete collider type: one of the physics shapes, or the stand-in.
const TypeDesc& colliderType() {
  auto& types = TypeRegistry::instance();
  if (!types.find("Collider")) registerComponent<AnimatorTestCollider>("Collider");
  const TypeDesc& base = *types.find("Collider");
  // A base type may be registered without a create function. The search therefore takes the first
  // type that can be built and is a Collider, and falls back to the base itself.
  for (auto& t : types.all())
    if (t->create && t->isA(base)) return *t;
  return base;
}

using Calls = std::vector<std::string>;

// GoogleTest builds a new fixture for each test, so objects, parameters and time scale never carry
// over from one test to the next. Within a test, animators of earlier cases stay in the world
// unless switched off.
class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override { world.setAssetRoot(RUNFIRE_TEST_DATA); }

  // A failed load is recorded with its message but does not stop the test, and the null pointer is
  // passed on to the caller.
  const AnimatorController* load(std::string_view name) {
    std::string error;
    const AnimatorController* c = AnimatorController::load(world, name, error);
    EXPECT_NE(c, nullptr) << error;
    return c;
  }
  // An active object with a probe and an animator playing the controller.
  Animator& animated(std::string_view controller, GameObject* parent = nullptr) {
    // The probe is added before the animator gets its controller, so the component that events
    // call is there from the first frame. All these objects share one name; tests hold on to the
    // returned reference instead of searching for them.
    GameObject& o = world.createObject("Animated", parent);
    o.addComponent<AnimatorTestProbe>();
    Animator& a = o.addComponent<Animator>();
    a.setController(load(controller));
    return a;
  }
  // Returns the probe's own list, not a copy, so a later call shows what has been added since. The
  // object must carry a probe.
  static Calls& calls(Animator& a) { return a.getComponent<AnimatorTestProbe>()->calls; }
  // n frames of `seconds` game seconds each. Real frames are capped at a
  // third of a second, so longer ones come from the time scale.
  void frames(int n, double seconds = 0.25) {
    // Each real frame stays at 0.25 s and the scale supplies the rest: for 0.5 s it is 2, for 2 s
    // it is 8. It goes back to 1 afterwards so that a later call starts from normal speed.
    world.time().timeScale = seconds / 0.25;
    for (int i = 0; i < n; ++i) world.frame(0.25);
    world.time().timeScale = 1;
  }

  World world;
};

// ---------------------------------------------------------------- transitions

TEST_F(AnimatorTest, ATriggerFiresExactlyOneTransitionAndIsUsedUp) {
  Animator& a = animated("triggers");
  EXPECT_EQ(a.currentStateName(), "A");  // the first state listed is the entry
  a.setTrigger("Go");
  frames(1);
  EXPECT_EQ(a.currentStateName(), "B");
  EXPECT_FALSE(a.getBool("Go"));
  frames(3);  // "B" also leaves on "Go": a trigger left set would bounce back
  EXPECT_EQ(a.currentStateName(), "B");
  a.setTrigger("Go");
  frames(1);
  EXPECT_EQ(a.currentStateName(), "A");
}

TEST_F(AnimatorTest, ATriggerNoTransitionUsesStaysSetAndOneTransitionFiresPerFrame) {
  Animator& a = animated("triggers");
  a.setTrigger("Go");
  frames(1);
  ASSERT_EQ(a.currentStateName(), "B");
  a.setTrigger("Other");  // only "A" tests it
  frames(3);
  EXPECT_EQ(a.currentStateName(), "B");
  EXPECT_TRUE(a.getBool("Other"));
  a.setTrigger("Go");
  frames(1);
  EXPECT_EQ(a.currentStateName(), "A");  // not on to "Side" in the same frame
  EXPECT_TRUE(a.getBool("Other"));
  frames(1);
  EXPECT_EQ(a.currentStateName(), "Side");
  EXPECT_FALSE(a.getBool("Other"));

  // A trigger withdrawn before the next frame leaves no trace: the state is still "A" two frames
  // later.
  Animator& b = animated("triggers");
  b.setTrigger("Go");
  b.resetTrigger("Go");
  frames(2);
  EXPECT_EQ(b.currentStateName(), "A");
}

TEST_F(AnimatorTest, EachKindOfConditionSelectsItsState) {
  // `set` changes parameters on a new animator still in its entry state, and `state` is where a
  // single frame must then lead.
  struct Case {
    const char* label;
    std::function<void(Animator&)> set;
    const char* state;
  };
  const Case cases[] = {
      {"defaults hold no condition", [](Animator&) {}, "Idle"},
      {"flag is true", [](Animator& a) { a.setBool("Flag", true); }, "FlagOn"},
      {"flag is false", [](Animator& a) { a.setBool("OnByDefault", false); }, "FlagOff"},
      {"greater is strict", [](Animator& a) { a.setFloat("Speed", 2); }, "Idle"},
      {"float greater", [](Animator& a) { a.setFloat("Speed", 2.5f); }, "Above"},
      {"less is strict", [](Animator& a) { a.setFloat("Speed", -2.5f); }, "Idle"},
      {"float less", [](Animator& a) { a.setFloat("Speed", -3); }, "Below"},
      {"int equals", [](Animator& a) { a.setInt("Count", 3); }, "Exactly"},
      {"int not equal", [](Animator& a) { a.setInt("Count", 4); }, "Idle"},
      {"one of two conditions", [](Animator& a) { a.setInt("Count", 6); }, "Idle"},
      {"both conditions",
       [](Animator& a) {
         a.setInt("Count", 6);
         a.setBool("Armed", true);
       },
       "Both"},
  };
  // A new animator for each case keeps one case's parameters from satisfying the conditions of the
  // next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Animator& a = animated("conditions");
    c.set(a);
    frames(1);
    EXPECT_EQ(a.currentStateName(), c.state);
  }
}

TEST_F(AnimatorTest, ExitTimeHoldsATransitionUntilThatFractionOfTheState) {
  Animator& a = animated("exit_time");
  ASSERT_EQ(a.currentStateName(), "Intro");  // named by "initial", not listed first
  frames(4);                                 // Intro's 1 s is over at the end of this frame
  EXPECT_EQ(a.currentStateName(), "Intro");
  frames(1);
  EXPECT_EQ(a.currentStateName(), "Idle");  // no condition: leaves at its exit time
  EXPECT_FLOAT_EQ(a.currentStateTime(), 0.25f);

  // Idle has run 0.25 s here. Three more frames bring it to exactly 1 s, but the transition is
  // judged at the start of a frame, so it is the fourth that leaves.
  a.setBool("Shoot", true);  // Idle may shoot only from 1 s of its 2 s
  frames(3);
  EXPECT_EQ(a.currentStateName(), "Idle");
  frames(1);
  EXPECT_EQ(a.currentStateName(), "Shooting");

  // The exit time is a lower bound and not a single moment. After 1.5 s in Idle the transition is
  // still available and fires in the first frame that finds the condition true.
  Animator& late = animated("exit_time");
  late.play("Idle");
  frames(6);  // past the exit time with the condition false
  EXPECT_EQ(late.currentStateName(), "Idle");
  late.setBool("Shoot", true);
  frames(1);
  EXPECT_EQ(late.currentStateName(), "Shooting");
}

TEST_F(AnimatorTest, AnAnyStateTransitionDoesNotRestartTheStateItLeadsTo) {
  Animator& a = animated("any_state");
  a.setBool("Dead", true);
  // The flag stays true for all six frames. Entered in the first and never restarted, the state
  // has run 6 x 0.25 = 1.5 s and its event has been called once.
  frames(6);
  EXPECT_EQ(a.currentStateName(), "Dead");
  EXPECT_FLOAT_EQ(a.currentStateTime(), 1.5f);
  EXPECT_EQ(calls(a), Calls{"ping"});
}

TEST_F(AnimatorTest, ReportsTheCurrentStateNameLengthAndTime) {
  Animator& a = animated("exit_time");
  frames(2);
  EXPECT_EQ(a.currentStateName(), "Intro");
  EXPECT_TRUE(a.isInState("Intro"));
  EXPECT_FALSE(a.isInState("Idle"));
  EXPECT_FLOAT_EQ(a.currentStateLength(), 1.0f);
  EXPECT_FLOAT_EQ(a.currentStateTime(), 0.5f);
  EXPECT_FLOAT_EQ(a.normalizedTime(), 0.5f);

  // play takes effect at once, without waiting for a frame, and starts the new state at time 0.
  EXPECT_TRUE(a.play("Idle"));
  EXPECT_EQ(a.currentStateName(), "Idle");
  EXPECT_FLOAT_EQ(a.currentStateLength(), 2.0f);
  EXPECT_FLOAT_EQ(a.currentStateTime(), 0.0f);
  // Ten frames give 2.5 s in a state 2 s long, so the normalized time is 1.25 and is not wrapped
  // back to 0.25.
  frames(10);  // a looping state's time runs on past its length
  EXPECT_FLOAT_EQ(a.currentStateTime(), 2.5f);
  EXPECT_FLOAT_EQ(a.normalizedTime(), 1.25f);

  // An unknown state name is refused through the return value and leaves the current state alone.
  EXPECT_FALSE(a.play("Nowhere"));
  EXPECT_EQ(a.currentStateName(), "Idle");

  // Without a controller the queries still answer, with an empty name and a length of 0.
  Animator& none = world.createObject("Bare").addComponent<Animator>();
  EXPECT_EQ(none.currentStateName(), "");
  EXPECT_EQ(none.currentStateLength(), 0.0f);
}

// ---------------------------------------------------------------- events

TEST_F(AnimatorTest, ALoopingStateCallsItsEventsOncePerPassWithTheirArguments) {
  // Two seconds of a 1 s loop with events at 0 and 0.5, in frames of
  // different sizes: each pass through an event time calls it once.
  struct Case {
    int frames;
    double seconds;
  };
  // All three cases add up to 2 s, so the same calls are due however the time is cut up. The last
  // one covers two whole passes in a single frame.
  const Case cases[] = {{8, 0.25}, {4, 0.5}, {1, 2.0}};
  // Events fall due at 0, 0.5, 1, 1.5 and 2 s. The fifth call belongs to the third pass, whose
  // start is reached exactly at 2 s.
  const Calls expected{"note:start", "hit:7", "note:start", "hit:7", "note:start"};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames of " << c.seconds << " s");
    Animator& a = animated("events");
    frames(c.frames, c.seconds);
    EXPECT_EQ(calls(a), expected);
    // Stops this animator, so it does not go on running beside the one made for the next case.
    a.gameObject().setActive(false);
  }
}

TEST_F(AnimatorTest, AStateThatDoesNotLoopCallsItsEventsOnceAndAgainWhenReentered) {
  Animator& a = animated("events");
  a.setTrigger("ToOnce");
  // Left before "Loop" ever advanced, so its event at 0 never ran; "Once"
  // is entered at the start of the frame and its event at 0.25 is due.
  frames(1);
  EXPECT_EQ(calls(a), (Calls{"speed:2"}));
  frames(12);  // the end at 1 s, then nothing however long the state lasts
  EXPECT_EQ(calls(a), (Calls{"speed:2", "flag:true"}));
  // Re-entering starts the state over, so its event at 0.25 is due again within the same frame.
  a.setTrigger("Again");  // from "any", allowed to re-enter
  frames(1);
  EXPECT_EQ(calls(a), (Calls{"speed:2", "flag:true", "speed:2"}));
}

TEST_F(AnimatorTest, EventCallbacksMaySwitchObjectsOffOrChangeTheState) {
  {
    SCOPED_TRACE("the event switches its own object off");
    Animator& a = animated("event_effects");
    frames(1, 0.5);  // passes 0.25 (switch off) and 0.5 (must not run)
    EXPECT_EQ(calls(a), Calls{"switchOff"});
    EXPECT_FALSE(a.gameObject().activeSelf());
    frames(4);
    EXPECT_EQ(calls(a), Calls{"switchOff"});
  }
  {
    SCOPED_TRACE("the event switches off an animator later in the frame's order");
    Animator& first = animated("event_effects");
    Animator& second = animated("event_effects");
    // The first animator switches the second off before the second has had its turn in this frame,
    // so the second makes no call. The first is still active and goes on to its own later event.
    first.getComponent<AnimatorTestProbe>()->other = &second.gameObject();
    frames(1, 0.5);
    EXPECT_EQ(calls(first), (Calls{"switchOff", "hit:1"}));
    EXPECT_TRUE(calls(second).empty());
    EXPECT_FALSE(second.gameObject().activeInHierarchy());
  }
  {
    SCOPED_TRACE("the event plays another state");
    Animator& a = animated("event_effects");
    // The event calls play while the animator is still working through the events of "Jump". It
    // must notice that the state changed under it and drop the remaining ones.
    a.play("Jump");
    frames(1, 0.5);  // the rest of "Jump" is skipped once it has been left
    EXPECT_EQ(a.currentStateName(), "Landed");
    frames(1);
    EXPECT_EQ(calls(a), (Calls{"play:Landed", "hit:3"}));
  }
}

TEST_F(AnimatorTest, AnEventWithoutItsComponentOrATrackWithoutItsChildIsReportedOnce) {
  LogCapture log;
  // This object has neither the probe the event calls nor the child the track moves, so both
  // lookups fail on every pass.
  GameObject& o = world.createObject("Lonely");
  Animator& a = o.addComponent<Animator>();
  a.setController(load("missing_parts"));
  frames(6);  // three passes of the event and the track
  // Switching off and on makes the animator look up its targets again. The count of one below
  // shows that a second failed lookup is not logged again.
  o.setActive(false);
  o.setActive(true);  // binds again
  frames(2);
  int eventLines = 0, trackLines = 0;
  for (const std::string& l : log.lines()) {
    // The comparison adds 1 for a matching line and 0 otherwise, so the totals count lines and not
    // just whether one exists.
    eventLines += l.find("AnimatorTestProbe.hit") != std::string::npos;
    trackLines += l.find("'Nowhere'") != std::string::npos;
  }
  EXPECT_EQ(eventLines, 1);
  EXPECT_EQ(trackLines, 1);
}

// ---------------------------------------------------------------- switched off

TEST_F(AnimatorTest, AnAnimatorSwitchedOffDoesNotAdvance) {
  struct Case {
    const char* label;
    std::function<void(Animator&, bool)> setOn;
  };
  // Three ways to stop an animator, all expected to act alike: its own object, an object above it,
  // or only the component.
  const Case cases[] = {
      {"its object", [](Animator& a, bool on) { a.gameObject().setActive(on); }},
      {"a parent", [](Animator& a, bool on) { a.gameObject().parent()->setActive(on); }},
      {"the component", [](Animator& a, bool on) { a.setEnabled(on); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // All three cases get a parent, since one of them switches the parent and the others are not
    // affected by it.
    GameObject& parent = world.createObject("Parent");
    Animator& a = animated("events", &parent);
    frames(1);
    ASSERT_EQ(calls(a), Calls{"note:start"});
    c.setOn(a, false);
    frames(8);
    EXPECT_EQ(calls(a), Calls{"note:start"});
    // The first frame had advanced the state by 0.25 s. Reading 0 here shows that switching off
    // rewinds at once and not on the way back.
    EXPECT_FLOAT_EQ(a.currentStateTime(), 0.0f);
    c.setOn(a, true);  // plays again from the entry state
    // Two frames reach 0.5 s, so the event at 0 runs a second time and is followed by the one at
    // 0.5.
    frames(2);
    EXPECT_EQ(calls(a), (Calls{"note:start", "note:start", "hit:7"}));
  }
}

TEST_F(AnimatorTest, SwitchingOffRestoresDefaultsButKeepsWhatIsSetWhileOff) {
  Animator& a = animated("events");
  a.setTrigger("ToOnce");
  frames(1);
  ASSERT_EQ(a.currentStateName(), "Once");
  // Left pending on purpose: no frame runs before the switch-off, so only the reset can clear it.
  a.setTrigger("Again");
  a.gameObject().setActive(false);
  EXPECT_EQ(a.currentStateName(), "Loop");
  EXPECT_FALSE(a.getBool("Again"));
  // Parameters go back to their defaults at switch-off, not at switch-on. A trigger set in between
  // therefore survives and is used in the first frame after.
  a.setTrigger("ToOnce");
  a.gameObject().setActive(true);
  frames(1);
  EXPECT_EQ(a.currentStateName(), "Once");
}

// ---------------------------------------------------------------- tracks

TEST_F(AnimatorTest, TracksSetTheirPropertiesAtTheKeyedTimes) {
  GameObject& o = world.createObject("Banner");
  auto& visual = o.addComponent<AnimatorTestVisual>();
  GameObject& arm = world.createObject("Arm", &o);
  // x and y start far from any keyed value, so a track that does nothing would show. The 5 in z
  // has to survive, because the keys give only two numbers.
  arm.transform().setLocalPosition({9, 9, 5});
  GameObject& light = world.createObject("Light", &o);
  Animator& a = o.addComponent<Animator>();
  a.setController(load("tracks"));

  struct Row {
    int frames;  // of 0.25 s since the start
    Vec3 position;
    Vec3 scale;
    bool lightOn;
    bool visible;
    float grey;
  };
  // Position and tint blend between keys: at 0.25 s the arm is a quarter of the way to (2, 4) and
  // the grey is 0.25. Scale, light and visibility hold their value and then jump, the first two at
  // 0.5 s and the last at 0.75 s.
  const Row rows[] = {
      {1, {0.5f, 1, 5}, {1, 1, 1}, false, true, 0.25f},
      {2, {1, 2, 5}, {2, 2, 2}, true, true, 0.5f},
      {3, {1.5f, 3, 5}, {2, 2, 2}, true, false, 0.75f},
      {6, {2, 4, 5}, {2, 2, 2}, true, false, 1.0f},  // held after the state's end
  };
  // Rows count frames from the start, so each pass runs only the difference: 1, 1, 1 and then 3.
  // The rows must stay in ascending order.
  int done = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "at " << r.frames * 0.25 << " s");
    frames(r.frames - done);
    done = r.frames;
    EXPECT_EQ(arm.transform().localPosition(), r.position);  // z is not keyed: kept
    EXPECT_EQ(arm.transform().localScale(), r.scale);
    EXPECT_EQ(light.activeSelf(), r.lightOn);
    EXPECT_EQ(visual.visible, r.visible);
    EXPECT_FLOAT_EQ(visual.tint.r, r.grey);
    EXPECT_FLOAT_EQ(visual.tint.a, 1.0f);
  }
}

// Tracks on the animator's own object skip the handle lookup; a child's
// track still asks, so a child destroyed in play is left alone and the rest
// of the controller goes on.
TEST_F(AnimatorTest, ATrackWhoseChildIsDestroyedIsSkippedAndTheOthersGoOn) {
  GameObject& o = world.createObject("Banner");
  auto& visual = o.addComponent<AnimatorTestVisual>();
  GameObject& arm = world.createObject("Arm", &o);
  GameObject& light = world.createObject("Light", &o);
  o.addComponent<Animator>().setController(load("tracks"));
  frames(1);
  EXPECT_EQ(arm.transform().localPosition(), (Vec3{0.5f, 1, 0}));
  world.destroy(arm);
  frames(2);  // the arm is gone at the end of the first of these
  EXPECT_EQ(o.findChild("Arm"), nullptr);
  EXPECT_TRUE(light.activeSelf());
  EXPECT_FALSE(visual.visible);
  EXPECT_FLOAT_EQ(visual.tint.r, 0.75f);
}

// Animators made one at a time and switched off, then switched on together
// (panels, pooled copies): room in the list of live animators was made when
// each was created, so the switch-on and the frame after allocate nothing.
TEST_F(AnimatorTest, SwitchingOnAnimatorsMadeEarlierAllocatesNothing) {
  std::vector<GameObject*> objects;
  for (int i = 0; i < 40; ++i) {
    Animator& a = animated("triggers");
    objects.push_back(&a.gameObject());
    a.gameObject().setActive(false);
    frames(1);
  }
  rftest::AllocationCounter allocations;
  for (GameObject* o : objects) o->setActive(true);
  frames(1);
  EXPECT_EQ(allocations.count(), 0);
}

TEST_F(AnimatorTest, AColliderTrackSwitchesTheCollidersOfItsTarget) {
  const TypeDesc& collider = colliderType();
  GameObject& o = world.createObject("Bomb");
  Component& c = o.addComponent(collider);
  Animator& a = o.addComponent<Animator>();
  // Switched off beforehand, so finding it enabled after one frame can only be the track's work.
  // The second frame then shows the opposite switch.
  c.setEnabled(false);
  a.setController(load("collider_track"));
  frames(1);
  EXPECT_TRUE(c.enabled());
  frames(1);
  EXPECT_FALSE(c.enabled());
}

// ---------------------------------------------------------------- loading

TEST_F(AnimatorTest, BrokenControllerFilesAreRejectedNamingFileAndPath) {
  colliderType();  // so that only the listed faults are reported
  struct Case {
    const char* file;
    std::vector<std::string> fragments;
  };
  // A file with several faults reports them all in one load, each with the path to the faulty
  // value. The fragments list one entry for each expected line.
  const Case cases[] = {
      {"bad_json", {"bad_json.json:3:31: malformed JSON"}},
      {"bad_no_states", {"bad_no_states.json: states: missing"}},
      {"bad_unknown_parameter", {"transitions[0].conditions[0].parameter: unknown parameter 'Daed'"}},
      {"bad_condition_kind",
       {"transitions[0].conditions[0].is: 'is' tests a flag, 'Speed' is a float parameter",
        "transitions[1].conditions[0].greater: 'greater' tests a float or an int, 'Hit' is a trigger "
        "parameter",
        "transitions[2].conditions[0].equals: 'Count' is an int parameter: expected an integer"}},
      {"bad_unknown_state",
       {"initial: unknown state 'Idle'", "transitions[0].to: unknown state 'Jmup'",
        "transitions[1].from: unknown state 'Fly'"}},
      {"bad_event_call",
       {"states[0].events[0].call: no registered component type has an operation 'noSuchOperationAnywhere'",
        "states[0].events[1].call: component type 'AnimatorTestProbe' has no operation 'nope'",
        "states[0].events[2].call: no component type 'NoSuchComponent' is registered",
        "states[0].events[3].call: 'AnimatorTestProbe.hit' takes an int, the event gives a string",
        "states[0].events[4].time: expected seconds from 0 to the state's length 1"}},
      {"bad_track",
       {"states[0].tracks[0].property: unknown property 'rotation'",
        "states[0].tracks[1].keys[1]: localPosition expects [x, y] or [x, y, z]",
        "states[0].tracks[2].keys[0]: visible expects true or false",
        "states[0].tracks[3].interpolate: active is a switch and only steps",
        "states[0].tracks[4].keys[1]: keys must be in time order",
        "states[0].tracks[5].keys[0]: tint expects [r, g, b(, a)]",
        "states[0].tracks[6].keys: expected a non-empty array"}},
      {"bad_transition_shape",
       {"transitions[0]: a transition from \"any\" needs a condition or an exitTime",
        "transitions[1].canSelf: only transitions from \"any\" take canSelf",
        "transitions[2].conditions[0]: a condition takes exactly one of is, greater, less, equals, set"}},
      {"bad_states",
       {"parameters[0].kind: unknown kind 'bool'", "states[0].lenght: unknown key",
        "states[0].length: missing", "states[1].name: state 'A' declared twice",
        "states[2].name: \"any\" is reserved", "states[3].length: a looping state needs a length above 0"}},
      {"no_such_controller", {"no_such_controller.json: no animation controller 'no_such_controller'"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string error;
    EXPECT_EQ(AnimatorController::load(world, c.file, error), nullptr);
    for (const std::string& f : c.fragments) {
      EXPECT_NE(error.find(f), std::string::npos) << "missing: " << f << "\nin:\n" << error;
    }
    // Every line names the file.
    size_t lines = 0;
    // Goes from line break to line break and counts one line per step. The first line starts at 0,
    // the others one past their break; a text with two breaks gives 3.
    for (size_t at = 0; at != std::string::npos; at = error.find('\n', at + 1), ++lines) {
      size_t start = at == 0 ? 0 : at + 1;
      EXPECT_EQ(error.compare(start, std::string(RUNFIRE_TEST_DATA).size(), RUNFIRE_TEST_DATA), 0)
          << error.substr(start, error.find('\n', start) - start);
    }
    // The number must match too, so an extra complaint, or one that is missing, fails even when
    // the listed fragments are found.
    EXPECT_EQ(lines, c.fragments.size()) << error;
  }
}

TEST_F(AnimatorTest, ControllersAreLoadedOnceAndTheirNamesChecked) {
  // A repeated load returns the same pointer, so animators using one controller share a single
  // definition.
  EXPECT_EQ(load("events"), load("events"));
  EXPECT_EQ(load("events")->name(), "events");
  EXPECT_TRUE(animationControllerExists(RUNFIRE_TEST_DATA, "events"));
  EXPECT_FALSE(animationControllerExists(RUNFIRE_TEST_DATA, "no_such_controller"));
  // The file this name leads to exists, but a name never leaves its folder.
  EXPECT_FALSE(animationControllerExists(RUNFIRE_TEST_DATA, "../animations/events"));
  // Loading refuses the same name with a message that points at the '/', so a bad name can be told
  // from a missing file.
  std::string error;
  EXPECT_EQ(AnimatorController::load(world, "../animations/events", error), nullptr);
  EXPECT_NE(error.find("'../animations/events' holds '/'"), std::string::npos) << error;
  EXPECT_FALSE(animationControllerExists(RUNFIRE_TEST_DATA, ""));
}

TEST_F(AnimatorTest, AComponentInAFilePlaysTheControllerItNames) {
  LogCapture log;
  std::string error;
  GameObject* fx = buildTemplateText(world, R"({
      "components": [{"type": "AnimatorTestProbe"}, {"type": "Animator", "controller": "events"}],
      "children": [{"name": "Broken", "components": [{"type": "Animator", "controller": "bad_json"}]}]
    })",
                                     "fx.json", "Fx", error);
  ASSERT_NE(fx, nullptr) << error;
  // The instantiated copy must carry the controller over and play it by itself: two frames reach
  // 0.5 s and pass the events at 0 and 0.5.
  GameObject& copy = world.instantiate(*fx);
  frames(2);
  EXPECT_EQ(copy.getComponent<AnimatorTestProbe>()->calls, (Calls{"note:start", "hit:7"}));
  // A controller that does not load leaves its animator idle, with one line saying why.
  Animator* broken = copy.findChild("Broken")->getComponent<Animator>();
  EXPECT_EQ(broken->asset(), nullptr);
  // One line in all, although the template and its copy both hold the animator with the broken
  // controller.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("bad_json.json:3:31: malformed JSON"), std::string::npos) << log.lines()[0];
}

// ---------------------------------------------------------------- parameters

TEST_F(AnimatorTest, ParameterCallsIgnoreUnknownNamesAndOtherKinds) {
  Animator& a = animated("conditions");
  EXPECT_TRUE(a.getBool("OnByDefault"));
  a.setBool("Flag", true);
  a.setFloat("Speed", 1.5f);
  a.setInt("Count", 4);
  EXPECT_TRUE(a.getBool("Flag"));
  EXPECT_EQ(a.getFloat("Speed"), 1.5f);
  EXPECT_EQ(a.getInt("Count"), 4);
  EXPECT_EQ(a.ignoredCalls(), 0);

  a.setBool("Flga", true);  // misspelt
  a.setFloat("Count", 9);   // an int
  a.setInt("Speed", 9);     // a float
  a.setTrigger("Flag");     // a flag
  // Reading with the wrong kind gives 0 and is counted as well. Together with the four rejected
  // setters above that makes five ignored calls.
  EXPECT_EQ(a.getFloat("Count"), 0.0f);
  EXPECT_EQ(a.ignoredCalls(), 5);
  // The rejected calls changed nothing: both parameters keep the values set before.
  EXPECT_EQ(a.getInt("Count"), 4);
  EXPECT_EQ(a.getFloat("Speed"), 1.5f);
  EXPECT_TRUE(a.hasParameter("Speed"));
  EXPECT_FALSE(a.hasParameter("Flga"));

  Animator& none = world.createObject("Bare").addComponent<Animator>();
  none.setBool("Flag", true);
  EXPECT_FALSE(none.getBool("Flag"));
  // Without a controller no name is known, so the set and the get above each count as ignored.
  EXPECT_EQ(none.ignoredCalls(), 2);
}

}  // namespace
