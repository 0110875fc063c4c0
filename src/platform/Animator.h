#pragma once
// Animation controllers: state machines read from data files that time what
// an object shows and does.
//
// A controller asset (AnimatorController) is a JSON file
// <asset root>/animations/NAME.json (format: docs/animation-format.md, read
// by AnimatorParser.cpp). It
// declares parameters (flag, float, int, trigger), states (name, length in
// game seconds, loop), transitions between states with conditions on the
// parameters and an optional exit time, and per state timed events (calls
// of registered operations) and tracks (a property of the object or of a
// child, keyed over the state's time). Assets are parsed and checked once,
// cached by file for the whole process and never change afterwards.
//
// An Animator component plays one controller on its object. Its parameter
// values and its current state are its own; the logic reads and writes them
// by name through the Animator API.
//
// The AnimationSystem advances every Animator that is enabled on an object
// active in the hierarchy, once per frame in the frame's animation step
// (step 5, after routines, before drawing), by the frame's scaled time. For
// each animator, in order:
//   1. at most one transition: transitions from "any" first, then those of
//      the current state, each list in file order; the first whose exit time
//      has come and whose conditions all hold fires. Entering a state sets
//      its time to 0. The triggers in the conditions of the transition that
//      fired are used up; every other trigger stays set. Exit times are
//      compared before this frame's advance: a transition with an exit time
//      fires in the first frame that begins at or past it.
//   2. the state's time advances by dt.
//   3. the state's events whose time was passed are called: those in
//      (old time, new time], and on the first advance after entering the
//      state those in [0, new time], so an event at 0 fires on entry. A
//      looping state fires its events again on every pass.
//   4. the state's tracks write their value at the new clip time (wrapped
//      for a looping state, held at the length otherwise) in every frame of
//      the state; a transform is written only when the value differs, so a
//      track at rest does not look like a move to the physics.
// While the time scale is 0 (dt == 0) nothing of this happens: the animator
// keeps its state, its time and its triggers.
//
// Switching the object (or the Animator) off stops the controller and puts it
// back to its entry state with default parameter values, so a pooled effect
// that is switched on again plays from the start. Values set while the object
// is off are kept and seen at the next switch-on.
//
// Everything here runs on the logic thread. Event callbacks may switch
// objects on or off, destroy objects, set parameters, call play() or switch
// this animator off: the animator stops its frame at the first call that
// changes its state or stops it, and the rest of the frame's animators carry
// on. An animator switched on during the animation step starts advancing in
// the next frame.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Names.h"
#include "platform/Ref.h"
#include "platform/TypeInfo.h"
#include "platform/World.h"

namespace rf {

template <class T>
class TypeBuilder;
class AnimationSystem;

// What a track that animates a tint or shows and hides something talks to.
// Drawing components (sprites, UI images) implement it; a track finds the
// first component on its target that does, when the Animator binds (at every
// switch-on).
class AnimatedVisual {
 public:
  virtual void setAnimatedTint(Color tint) = 0;
  virtual void setAnimatedVisible(bool visible) = 0;
  virtual ~AnimatedVisual() = default;
};

enum class ParameterKind : uint8_t { Flag, Float, Int, Trigger };
const char* parameterKindName(ParameterKind kind);

struct AnimatorParameter {
  std::string name;
  ParameterKind kind = ParameterKind::Flag;
  bool defaultBool = false;  // flags; a trigger that starts set
  float defaultFloat = 0;
  int defaultInt = 0;
};

enum class ConditionTest : uint8_t {
  IsTrue,      // flag is true
  IsFalse,     // flag is false
  Greater,     // float or int > value
  Less,        // float or int < value
  Equals,      // float or int == value (exact)
  TriggerSet,  // trigger is set; firing the transition uses it up
};

struct AnimatorCondition {
  int parameter = 0;  // index into AnimatorController::parameters()
  ConditionTest test = ConditionTest::IsTrue;
  float value = 0;  // for Greater, Less, Equals
};

struct AnimatorTransition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;  // state index, or kAnyState
  int to = 0;
  std::vector<AnimatorCondition> conditions;  // all must hold
  bool hasExitTime = false;
  float exitTime = 0;    // fraction of the source state's length (see Animator::normalizedTime)
  bool canSelf = false;  // "any" only: may re-enter the state the animator is in
};

// A call of a registered operation at a time of a state.
struct AnimatorEvent {
  float time = 0;                  // game seconds into the state, 0..length
  const TypeDesc* type = nullptr;  // from "Type.operation"; null: the first component that has it
  std::string operation;
  OpArg arg;     // std::monostate when the file gives none (the operation gets its default)
  int slot = 0;  // index among all events of the controller
};

enum class TrackProperty : uint8_t { LocalPosition, LocalScale, Tint, Visible, Active, ColliderEnabled };
const char* trackPropertyName(TrackProperty p);

struct AnimatorKey {
  float time = 0;                 // game seconds into the state
  float value[4] = {0, 0, 0, 0};  // x, y(, z); r, g, b, a; or 0/1 for switches
};

struct AnimatorTrack {
  std::string target;  // "" for the animator's own object, else a child path "Arm/Hand"
  TrackProperty property = TrackProperty::LocalPosition;
  bool step = false;  // hold each key's value until the next key (always for switches)
  int width = 1;      // numbers per value: 2 or 3 for vectors (2 keeps the target's z), 4 for tints, 1
  std::vector<AnimatorKey> keys;  // at least one, times not decreasing
  int slot = 0;                   // index among all tracks of the controller

  // The value at t game seconds into the state: the first key's before it,
  // the last key's after it.
  void sample(float t, float out[4]) const;
};

struct AnimatorState {
  std::string name;
  float length = 0;  // game seconds
  bool loop = false;
  std::vector<AnimatorEvent> events;  // by time; equal times in file order
  std::vector<AnimatorTrack> tracks;
  std::vector<int> transitions;  // indices into AnimatorController::transitions(), file order
};

class AnimatorController {
 public:
  // The controller <world.assetRoot()>/animations/NAME.json, parsed and
  // checked on first use and then cached (by file path) for the whole
  // process; the pointer never dangles. On failure returns null and sets
  // error to every problem found, one per line, each naming the file and
  // the JSON path ("FILE: states[1].events[0].call: ..."; malformed JSON as
  // "FILE:LINE:COLUMN: ..."). Failures are not cached. Not during static
  // initialisation: event checks need the registered component types.
  static const AnimatorController* load(World& world, std::string_view name, std::string& error);
  static const AnimatorController* load(const std::string& assetRoot, std::string_view name,
                                        std::string& error);
  // Parses and checks controller text without caching; fileName is used in
  // messages only.
  static std::unique_ptr<AnimatorController> parse(std::string_view text, const std::string& fileName,
                                                   std::string& error);

  const std::string& name() const { return name_; }
  const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
  const std::vector<AnimatorState>& states() const { return states_; }
  const std::vector<AnimatorTransition>& transitions() const { return transitions_; }
  // Indices into transitions() of those from "any", file order.
  const std::vector<int>& anyTransitions() const { return anyTransitions_; }
  int initialState() const { return initial_; }
  // Index, or -1. No allocation.
  int findParameter(std::string_view name) const;
  int findState(std::string_view name) const;
  int eventCount() const { return eventCount_; }
  int trackCount() const { return trackCount_; }

 private:
  friend struct ControllerParser;
  std::string name_;
  std::vector<AnimatorParameter> parameters_;
  std::vector<AnimatorState> states_;
  std::vector<AnimatorTransition> transitions_;
  std::vector<int> anyTransitions_;
  int initial_ = 0;
  int eventCount_ = 0;
  int trackCount_ = 0;
};

// The registered component type "Collider", or null: looked up by name so
// that animation does not depend on the physics code. For colliderEnabled
// tracks.
const TypeDesc* colliderType();

// True if <assetRoot>/animations/NAME.json exists. The data loader's check
// of ControllerName fields; whether the file is valid is told by load().
bool animationControllerExists(const std::string& assetRoot, std::string_view name);

// Plays a controller on its object. Data field: "controller" (a controller
// name). Parameter calls take names as written in the controller; a name the
// controller does not have, or of another kind than the call, is ignored
// (and counted in ignoredCalls()), as is every call while no controller is
// set. Parameter calls never allocate and may be made at any time, also
// while the object is switched off and from event callbacks.
class Animator : public Component {
 public:
  static void describe(TypeBuilder<Animator>& d);

  // Scene data: the controller to play, loaded at creation (unless code
  // already gave one with setController). A controller that fails to load
  // is reported once in the debug log; the animator then stays without one.
  ControllerName controller;

  // Plays another controller from its entry state with default values
  // (null: none). Allowed at any time; when the object is active the new
  // controller's events and tracks are bound at once.
  void setController(const AnimatorController* asset);
  const AnimatorController* asset() const { return asset_; }

  // ---- parameters ----
  void setBool(std::string_view name, bool value);
  // Flags; also reads whether a trigger is set.
  bool getBool(std::string_view name) const;
  void setFloat(std::string_view name, float value);
  float getFloat(std::string_view name) const;
  void setInt(std::string_view name, int value);
  int getInt(std::string_view name) const;
  // A trigger stays set until a transition that tests it fires, or resetTrigger.
  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);
  bool hasParameter(std::string_view name) const;
  // Parameter calls ignored so far (unknown name, wrong kind, no controller).
  int ignoredCalls() const { return ignoredCalls_; }

  // ---- the current state ----
  // "" and 0 while there is no controller.
  const std::string& currentStateName() const;
  // Game seconds.
  float currentStateLength() const;
  // Game seconds since the state was entered; it keeps growing past the
  // length (a looping state's clip position is this modulo the length).
  float currentStateTime() const;
  // currentStateTime() / currentStateLength(): 0 on entry, 1 at the end of
  // the first pass, 2.5 halfway through a looping state's third pass. A
  // state of length 0 reads 1. Exit times compare with this.
  float normalizedTime() const;
  bool isInState(std::string_view name) const;
  // Enters the state now (time 0, its events at 0 fire at the next advance);
  // false, and nothing changes, if the controller has no such state.
  bool play(std::string_view stateName);

  void onCreate() override;
  void onDestroy() override;
  void onActivate() override;
  void onDeactivate() override;
  ~Animator() override;

 private:
  friend class AnimationSystem;
  struct Value {
    float f = 0;
    int i = 0;
    bool b = false;
  };
  struct EventBinding {
    Ref<Component> target;
    const OpDesc* op = nullptr;
    bool reported = false;
  };
  // A track on the animator's own object (own) is applied without a handle
  // lookup: the object and its components outlive every frame the animator
  // advances in. A child's object and visual may go on their own, so their
  // handles are asked each time and a stale one skips the track.
  struct TrackBinding {
    Ref<GameObject> object;
    Ref<Component> visual;  // the AnimatedVisual's component, for tint and visible
    AnimatedVisual* visualPtr = nullptr;
    bool own = false;
    bool reported = false;
  };

  Value* value(std::string_view name, ParameterKind kind);
  const Value* value(std::string_view name, ParameterKind kind) const;
  void resetToEntry();
  void enterState(int state);
  void bind();
  void report(bool& reported, const std::string& what);
  // One frame of dt game seconds (the system's step 5).
  void advance(float dt);
  bool still(uint32_t serial) const { return slot_ >= 0 && serial == serial_; }
  bool ready(const AnimatorTransition& t) const;
  void fireEvents(const AnimatorState& s, double t0, double t1, bool fromEntry, uint32_t serial);
  void callEvent(const AnimatorEvent& e);
  void applyTrack(const AnimatorTrack& t, float clipTime);

  const AnimatorController* asset_ = nullptr;
  AnimationSystem* system_ = nullptr;
  int slot_ = -1;  // index in the system's live list; -1 while not advancing
  std::vector<Value> values_;
  std::vector<EventBinding> eventBindings_;
  std::vector<TrackBinding> trackBindings_;
  int state_ = -1;
  double time_ = 0;
  bool entered_ = false;  // entered and not yet advanced: events at 0 are due
  uint32_t serial_ = 0;   // changes at every state entry and every stop
  mutable int ignoredCalls_ = 0;
  bool loadReported_ = false;
};

// Advances the live animators of one World in the order they were switched
// on. Animators register themselves on activation and leave on deactivation;
// the list has no holes after a frame and nothing is allocated in steady
// play once it has grown.
class AnimationSystem : public System {
 public:
  explicit AnimationSystem(World&) {}
  void lateFrame(float dt) override;
  // Animators that advance (enabled, on active objects).
  size_t liveCount() const { return live_.size() - holes_; }

 private:
  friend class Animator;
  void add(Animator& a);
  void remove(Animator& a);
  void compact();
  // Room is made when an animator is created (a frame that makes things
  // anyway), for every animator created and not yet destroyed, so that
  // switching animators on never grows the list.
  void made();
  void gone() { --made_; }

  std::vector<Animator*> live_;
  size_t made_ = 0;
  size_t holes_ = 0;
  int iterating_ = 0;
};

}  // namespace rf
