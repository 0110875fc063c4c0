/*
 * Plays controllers on objects: it loads and caches them, binds their events and tracks to
 * components, and advances each live animator once per frame. AnimationSystem::lateFrame() calls
 * advance(), which may take a transition, moves the time, calls the events passed and writes the
 * tracks. Event calls and track writes can come back into the animator, so after each one still()
 * compares the serial number that state entries and stops raise. setController() must size the
 * value and binding arrays before resetToEntry() and bind() fill them.
 */
#include "platform/Animator.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unordered_map>

#include "platform/DataFile.h"
#include "platform/Describe.h"
#include "platform/JsonReader.h"
#include "platform/Log.h"

namespace rf {

RF_COMPONENT(Animator)
RF_SYSTEM(SystemOrder::Animation, [](World& w) { return std::make_unique<AnimationSystem>(w); })

void Animator::describe(TypeBuilder<Animator>& d) { d.field("controller", &Animator::controller); }

const char* parameterKindName(ParameterKind kind) {
  switch (kind) {
    case ParameterKind::Flag:
      return "flag";
    case ParameterKind::Float:
      return "float";
    case ParameterKind::Int:
      return "int";
    case ParameterKind::Trigger:
      return "trigger";
  }
  return "?";
}

const char* trackPropertyName(TrackProperty p) {
  switch (p) {
    case TrackProperty::LocalPosition:
      return "localPosition";
    case TrackProperty::LocalScale:
      return "localScale";
    case TrackProperty::Tint:
      return "tint";
    case TrackProperty::Visible:
      return "visible";
    case TrackProperty::Active:
      return "active";
    case TrackProperty::ColliderEnabled:
      return "colliderEnabled";
  }
  return "?";
}

namespace {

// Turns the growing state time into a clip position: with length 2, time 5 gives 1 when looping
// and 2 when not. Length 0 is answered first, as fmod by 0 gives NaN.
double clipTime(const AnimatorState& s, double t) {
  if (s.length <= 0) return 0;
  return s.loop ? std::fmod(t, static_cast<double>(s.length)) : std::min(t, static_cast<double>(s.length));
}

// A looping state shorter than a frame fires its events on every pass; this
// bounds the passes handled in one frame.
constexpr int kMaxPassesPerFrame = 64;

}  // namespace

const TypeDesc* colliderType() {
  // Only a found type is remembered: the type may be registered after the
  // first question (tests register stand-ins).
  static const TypeDesc* t = nullptr;
  if (!t) t = TypeRegistry::instance().find("Collider");
  return t;
}

namespace {
// Into one string kept for the process: an animator made from a template
// finds its controller in the cache without allocating.
const std::string& controllerPath(const std::string& assetRoot, std::string_view name) {
  // The next call overwrites this string, so a caller that needs a path beyond that must copy it,
  // as the cache key does.
  static std::string path;
  path.assign(assetRoot).append("/animations/").append(name).append(".json");
  return path;
}
}  // namespace

const AnimatorController* AnimatorController::load(const std::string& assetRoot, std::string_view name,
                                                   std::string& error) {
  // Animators hold plain pointers to the controllers. The map owns them through unique_ptr, so
  // growing it never moves a controller, and nothing here erases an entry.
  static std::unordered_map<std::string, std::unique_ptr<AnimatorController>> cache;
  if (std::string problem = nameProblem(name); !problem.empty()) {
    error = "animation controller name '" + std::string(name) + "' " + problem;
    return nullptr;
  }
  const std::string& path = controllerPath(assetRoot, name);
  if (auto it = cache.find(path); it != cache.end()) return it->second.get();
  // With an error_code the file test returns false on a file system error instead of throwing.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = path + ": no animation controller '" + std::string(name) + "'";
    return nullptr;
  }
  std::string text;
  if (!readTextFile(path, text, error)) return nullptr;
  auto c = parse(text, path, error);
  if (!c) return nullptr;
  // parse() gets only the text and the path, so the name is filled in here, before the controller
  // is handed out as const.
  c->name_ = std::string(name);
  return cache.emplace(path, std::move(c)).first->second.get();
}

const AnimatorController* AnimatorController::load(World& world, std::string_view name, std::string& error) {
  return load(world.assetRoot(), name, error);
}

int AnimatorController::findParameter(std::string_view name) const {
  for (size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::findState(std::string_view name) const {
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return static_cast<int>(i);
  return -1;
}

bool animationControllerExists(const std::string& assetRoot, std::string_view name) {
  if (!nameProblem(name).empty()) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(controllerPath(assetRoot, name), ec);
}

void AnimatorTrack::sample(float t, float out[4]) const {
  const AnimatorKey* k = &keys.front();
  // Taking the end first means that a single key, or a time at the last key, never reaches the
  // walk below, so keys[i + 1] exists there.
  if (t >= keys.back().time) {
    k = &keys.back();
  } else if (t > keys.front().time) {
    // The last key at or before t; keys are few, a linear walk is enough.
    size_t i = 0;
    while (i + 1 < keys.size() && keys[i + 1].time <= t) ++i;
    // With keys 10 at time 0 and 20 at time 2, t = 0.5 gives f = 0.25 and the value 12.5; a step
    // track stays at 10.
    k = &keys[i];
    if (!step) {
      const AnimatorKey& n = keys[i + 1];  // n.time > t >= k->time
      float f = (t - k->time) / (n.time - k->time);
      for (int c = 0; c < 4; ++c) out[c] = k->value[c] + (n.value[c] - k->value[c]) * f;
      return;
    }
  }
  for (int c = 0; c < 4; ++c) out[c] = k->value[c];
}

// ---------------------------------------------------------------- the component

Animator::~Animator() {
  // A slot still held here would leave the system's list pointing at a destroyed animator.
  if (slot_ >= 0 && system_) system_->remove(*this);
}

// The arrays are replaced together because parameter indices and slots only make sense within one
// controller. Fresh bindings also clear their reported marks, so parts missing for the new
// controller are told again.
void Animator::setController(const AnimatorController* asset) {
  asset_ = asset;
  size_t n = asset ? asset->parameters().size() : 0;
  values_.assign(n, Value{});
  eventBindings_.assign(asset ? asset->eventCount() : 0, EventBinding{});
  trackBindings_.assign(asset ? asset->trackCount() : 0, TrackBinding{});
  if (asset) {
    resetToEntry();
  } else {
    state_ = -1;
    time_ = 0;
    entered_ = false;
    // enterState() is not called on this path, so the serial is raised by hand: an advance() under
    // way must stop before it indexes the emptied arrays.
    ++serial_;
  }
  // An animator that is not in the live list is bound later, by onActivate().
  if (slot_ >= 0) bind();
}

void Animator::resetToEntry() {
  if (!asset_) return;
  const auto& params = asset_->parameters();
  // All three defaults are copied whatever the parameter's kind; the accessors and ready() pick
  // the member that fits the kind.
  for (size_t i = 0; i < params.size(); ++i) {
    values_[i].b = params[i].defaultBool;
    values_[i].f = params[i].defaultFloat;
    values_[i].i = params[i].defaultInt;
  }
  enterState(asset_->initialState());
}

// Transitions, play() and resets all enter states here. Raising the serial even when the same
// state is entered again lets a running advance() notice the restart and leave the new time alone.
void Animator::enterState(int state) {
  state_ = state;
  time_ = 0;
  entered_ = true;
  ++serial_;
}

void Animator::onCreate() {
  if (!system_) system_ = gameObject().world().system<AnimationSystem>();
  // Counted before the early return below, because onDestroy() takes the animator off the count
  // whether or not it has a controller.
  if (system_) system_->made();
  if (asset_ || controller.empty()) return;
  std::string error;
  const AnimatorController* c = AnimatorController::load(gameObject().world(), controller.value, error);
  if (c)
    setController(c);
  else if (!loadReported_)
    report(loadReported_, error);
}

void Animator::onActivate() {
  if (!system_) system_ = gameObject().world().system<AnimationSystem>();
  if (system_) system_->add(*this);
  // Children and components may have changed while the object was off, so everything is looked up
  // afresh.
  bind();
}

void Animator::onDestroy() {
  if (system_) system_->gone();
}

void Animator::onDeactivate() {
  if (system_) system_->remove(*this);
  // Raised here as well because resetToEntry() returns early without a controller. Resetting at
  // switch-off, not at switch-on, is what keeps values set while the object is off.
  ++serial_;
  resetToEntry();
}

// The caller passes the mark that belongs to the problem, so a failed load and each event or track
// are told separately, once each.
void Animator::report(bool& reported, const std::string& what) {
  reported = true;
  debugLog("Animator on '" + gameObject().path() + "'" +
           (asset_ ? " (" + asset_->name() + ")" : std::string()) + ": " + what);
}

// Resolves what the controller's events and tracks act on. Runs at every
// switch-on (pooled objects come back here often), so it builds messages only
// for a part not reported before.
void Animator::bind() {
  if (!asset_) return;
  GameObject& self = gameObject();
  for (const AnimatorState& s : asset_->states()) {
    for (const AnimatorEvent& e : s.events) {
      EventBinding& b = eventBindings_[e.slot];
      b.target.reset();
      b.op = nullptr;
      for (auto& c : self.components()) {
        const TypeDesc& t = c->type();
        // A named type selects the first component of that type, otherwise the first one having
        // the operation is taken. The search ends at that component: if its operation does not
        // accept the argument, later components are not tried and the event stays unbound.
        if (e.type ? !t.isA(*e.type) : !t.op(e.operation)) continue;
        const OpDesc* op = t.op(e.operation);
        if (op && argFits(op->arg, e.arg)) {
          b.target = c.get();
          b.op = op;
        }
        break;
      }
      if (!b.op && !b.reported)
        report(b.reported, "state '" + s.name + "': no component here for the event calling '" +
                               (e.type ? e.type->name + "." : std::string()) + e.operation + "' with " +
                               argName(e.arg) + "; the event is skipped");
    }
    for (const AnimatorTrack& t : s.tracks) {
      TrackBinding& b = trackBindings_[t.slot];
      GameObject* o = t.target.empty() ? &self : self.findChild(t.target);
      b.object = o;
      b.own = o == &self;
      b.visual.reset();
      b.visualPtr = nullptr;
      auto what = [&] { return "state '" + s.name + "': the " + trackPropertyName(t.property) + " track "; };
      if (!o) {
        if (!b.reported) report(b.reported, what() + "has no child '" + t.target + "'; the track is skipped");
        continue;
      }
      if (t.property == TrackProperty::Tint || t.property == TrackProperty::Visible) {
        for (auto& c : o->components())
          if (auto* v = dynamic_cast<AnimatedVisual*>(c.get())) {
            b.visual = c.get();
            b.visualPtr = v;
            break;
          }
        if (!b.visualPtr && !b.reported)
          report(b.reported, what() + "finds nothing drawn on '" + o->path() + "'; the track is skipped");
      } else if (t.property == TrackProperty::ColliderEnabled) {
        // Colliders are only looked for here, not bound: applyTrack() walks the components at
        // every write and so reaches each collider on the object.
        const TypeDesc* ct = colliderType();
        bool any = false;
        for (auto& c : o->components()) any = any || (ct && c->type().isA(*ct));
        if (!any && !b.reported) report(b.reported, what() + "finds no collider on '" + o->path() + "'");
      }
    }
  }
}

// ---- parameters

Animator::Value* Animator::value(std::string_view name, ParameterKind kind) {
  if (asset_) {
    int i = asset_->findParameter(name);
    if (i >= 0 && asset_->parameters()[i].kind == kind) return &values_[i];
  }
  ++ignoredCalls_;
  return nullptr;
}

const Animator::Value* Animator::value(std::string_view name, ParameterKind kind) const {
  // The cast lets the const getters share one lookup; they only read through the result, and the
  // counter it may raise is mutable.
  return const_cast<Animator*>(this)->value(name, kind);
}

void Animator::setBool(std::string_view name, bool v) {
  if (Value* p = value(name, ParameterKind::Flag)) p->b = v;
}

bool Animator::getBool(std::string_view name) const {
  // Does its own lookup because value() accepts a single kind, while flags and triggers can both
  // be read here.
  if (asset_) {
    int i = asset_->findParameter(name);
    if (i >= 0) {
      ParameterKind k = asset_->parameters()[i].kind;
      if (k == ParameterKind::Flag || k == ParameterKind::Trigger) return values_[i].b;
    }
  }
  ++ignoredCalls_;
  return false;
}

void Animator::setFloat(std::string_view name, float v) {
  if (Value* p = value(name, ParameterKind::Float)) p->f = v;
}

float Animator::getFloat(std::string_view name) const {
  const Value* p = value(name, ParameterKind::Float);
  return p ? p->f : 0.0f;
}

void Animator::setInt(std::string_view name, int v) {
  if (Value* p = value(name, ParameterKind::Int)) p->i = v;
}

int Animator::getInt(std::string_view name) const {
  const Value* p = value(name, ParameterKind::Int);
  return p ? p->i : 0;
}

void Animator::setTrigger(std::string_view name) {
  if (Value* p = value(name, ParameterKind::Trigger)) p->b = true;
}

void Animator::resetTrigger(std::string_view name) {
  if (Value* p = value(name, ParameterKind::Trigger)) p->b = false;
}

bool Animator::hasParameter(std::string_view name) const {
  return asset_ && asset_->findParameter(name) >= 0;
}

// ---- state

const std::string& Animator::currentStateName() const {
  // The name is returned by reference, so the empty one has to outlive the call.
  static const std::string none;
  return state_ >= 0 ? asset_->states()[state_].name : none;
}

float Animator::currentStateLength() const { return state_ >= 0 ? asset_->states()[state_].length : 0.0f; }

float Animator::currentStateTime() const { return state_ >= 0 ? static_cast<float>(time_) : 0.0f; }

float Animator::normalizedTime() const {
  if (state_ < 0) return 0;
  float len = asset_->states()[state_].length;
  // Not wrapped for looping states, so an exit time of 2.5 waits until halfway through the third
  // pass. Length 0 counts as finished, which meets any exit time up to 1 at once.
  return len > 0 ? static_cast<float>(time_ / len) : 1.0f;
}

bool Animator::isInState(std::string_view name) const {
  return state_ >= 0 && asset_->states()[state_].name == name;
}

bool Animator::play(std::string_view stateName) {
  int s = asset_ ? asset_->findState(stateName) : -1;
  if (s < 0) return false;
  enterState(s);
  return true;
}

// ---- advancing

bool Animator::ready(const AnimatorTransition& t) const {
  // Measured on the state the animator is in, also for transitions from "any". With length 2 and
  // exit time 1, a frame that begins at 1.9 reads 0.95 and stays; the next one, beginning at 2.1,
  // fires. A transition with neither exit time nor conditions is ready at once.
  if (t.hasExitTime && normalizedTime() < t.exitTime) return false;
  const auto& params = asset_->parameters();
  for (const AnimatorCondition& c : t.conditions) {
    const Value& v = values_[c.parameter];
    // Only Greater, Less and Equals use this number; the other tests read the bool. Ints are
    // compared as floats, so above 16777216 neighbouring ints can compare equal.
    float n = params[c.parameter].kind == ParameterKind::Int ? static_cast<float>(v.i) : v.f;
    bool holds = false;
    switch (c.test) {
      case ConditionTest::IsTrue:
        holds = v.b;
        break;
      case ConditionTest::IsFalse:
        holds = !v.b;
        break;
      case ConditionTest::TriggerSet:
        holds = v.b;
        break;
      case ConditionTest::Greater:
        holds = n > c.value;
        break;
      case ConditionTest::Less:
        holds = n < c.value;
        break;
      case ConditionTest::Equals:
        holds = n == c.value;
        break;
    }
    if (!holds) return false;
  }
  return true;
}

void Animator::advance(float dt) {
  // Written as a negation so that a NaN step is turned away along with zero and negative ones.
  if (!asset_ || state_ < 0 || !(dt > 0)) return;
  const AnimatorTransition* fire = nullptr;
  for (int i : asset_->anyTransitions()) {
    const AnimatorTransition& t = asset_->transitions()[i];
    // Without the check on the target, an "any" transition whose flag stays true would enter its
    // own state again every frame and hold it at the start.
    if ((t.to != state_ || t.canSelf) && ready(t)) {
      fire = &t;
      break;
    }
  }
  if (!fire)
    for (int i : asset_->states()[state_].transitions)
      if (ready(asset_->transitions()[i])) {
        fire = &asset_->transitions()[i];
        break;
      }
  if (fire) {
    for (const AnimatorCondition& c : fire->conditions)
      if (c.test == ConditionTest::TriggerSet) values_[c.parameter].b = false;
    enterState(fire->to);
  }

  // Taken after the transition, since enterState() raises the serial itself; a copy from before it
  // would end the frame at once.
  const uint32_t serial = serial_;
  const AnimatorState& s = asset_->states()[state_];
  double t0 = time_, t1 = time_ + dt;
  bool fromEntry = entered_;
  // Time and entry mark are stored before any event is called, so a callback reads the new time,
  // and a play() made from it is not overwritten afterwards.
  time_ = t1;
  entered_ = false;
  fireEvents(s, t0, t1, fromEntry, serial);
  // A callback may have entered another state or replaced the controller; the tracks of s must not
  // be written then, as their slots may no longer fit trackBindings_.
  if (!still(serial)) return;
  float clip = static_cast<float>(clipTime(s, t1));
  for (const AnimatorTrack& t : s.tracks) {
    applyTrack(t, clip);
    if (!still(serial)) return;
  }
}

void Animator::fireEvents(const AnimatorState& s, double t0, double t1, bool fromEntry, uint32_t serial) {
  if (s.events.empty()) return;
  // The start is left out so that an event on a frame border is called once: for one at 0.5, the
  // frame from 0.4 to 0.5 calls it and the frame from 0.5 to 0.6 does not. The first advance after
  // entry includes the start, for events at 0.
  auto due = [&](double at) { return at <= t1 && (at > t0 || (fromEntry && at >= t0)); };
  if (!s.loop) {
    for (const AnimatorEvent& e : s.events) {
      if (!due(e.time)) continue;
      callEvent(e);
      if (!still(serial)) return;
    }
    return;
  }
  // The pass number is found by dividing by this, so a looping state with events needs a length
  // above 0.
  double len = s.length;
  // Begins with the pass that holds t0. With length 1, an event at 0.25 and a frame from 0.9 to
  // 2.3, pass 0 gives 0.25, already behind, and passes 1 and 2 give 1.25 and 2.25, so the event is
  // called twice.
  double pass = std::max(0.0, std::floor(t0 / len));
  // The <= matters when a frame ends exactly on a pass border: events at 0 of the new pass are
  // called now, because the next frame leaves out its own start.
  for (int n = 0; n < kMaxPassesPerFrame && pass * len <= t1; ++n, pass += 1) {
    for (const AnimatorEvent& e : s.events) {
      double at = pass * len + e.time;
      // Leaving the loop here relies on the events being sorted by time.
      if (at > t1) break;
      if (!due(at)) continue;
      callEvent(e);
      if (!still(serial)) return;
    }
  }
}

void Animator::callEvent(const AnimatorEvent& e) {
  const EventBinding& b = eventBindings_[e.slot];
  if (!b.op) return;
  // A component destroyed since the last bind() leaves a stale handle, and the event is skipped
  // without a message.
  Component* c = b.target.get();
  if (!c) return;
  const OpDesc* op = b.op;  // the call may rebind this animator
  op->call(*c, e.arg);
}

void Animator::applyTrack(const AnimatorTrack& t, float clip) {
  TrackBinding& b = trackBindings_[t.slot];
  GameObject* o = b.own ? &gameObject() : b.object.get();
  if (!o) return;
  float v[4];
  t.sample(clip, v);
  switch (t.property) {
    case TrackProperty::LocalPosition:
    case TrackProperty::LocalScale: {
      bool pos = t.property == TrackProperty::LocalPosition;
      Vec3 now = pos ? o->transform().localPosition() : o->transform().localScale();
      Vec3 want{v[0], v[1], t.width == 3 ? v[2] : now.z};
      // Unchanged values are not written, so the transform's stamp only
      // moves when the animation does.
      if (want == now) return;
      if (pos)
        o->transform().setLocalPosition(want);
      else
        o->transform().setLocalScale(want);
      return;
    }
    case TrackProperty::Tint:
      // visualPtr is a plain pointer into the component, so on a child it may be used only while
      // the handle beside it still resolves.
      if (b.visualPtr && (b.own || b.visual.get())) b.visualPtr->setAnimatedTint({v[0], v[1], v[2], v[3]});
      return;
    case TrackProperty::Visible:
      if (b.visualPtr && (b.own || b.visual.get())) b.visualPtr->setAnimatedVisible(v[0] != 0);
      return;
    case TrackProperty::Active:
      // Tracks are written every frame, so the switch is made only on a change. Turning off the
      // animator's own object stops the animator, and advance() then ends after this track.
      if (o->activeSelf() != (v[0] != 0)) o->setActive(v[0] != 0);
      return;
    case TrackProperty::ColliderEnabled: {
      const TypeDesc* ct = colliderType();
      if (!ct) return;
      bool on = v[0] != 0;
      const auto& comps = o->components();
      for (size_t i = 0; i < comps.size(); ++i)
        if (comps[i]->type().isA(*ct) && comps[i]->enabled() != on) comps[i]->setEnabled(on);
      return;
    }
  }
}

// ---------------------------------------------------------------- the system

void AnimationSystem::add(Animator& a) {
  // A second entry in the list would advance the animator twice per frame.
  if (a.slot_ >= 0) return;
  a.slot_ = static_cast<int>(live_.size());
  live_.push_back(&a);
}

// From an empty list, the first animator asks for 9 places; the second finds 9 below 10 and asks
// for 18, which lasts through the tenth.
void AnimationSystem::made() {
  ++made_;
  // Holes of this frame may stand beside re-added animators until the next
  // compaction: a little room beyond the count, and twice the capacity when it grows.
  if (live_.capacity() < made_ + 8) live_.reserve(std::max(2 * live_.capacity(), made_ + 8));
}

void AnimationSystem::remove(Animator& a) {
  if (a.slot_ < 0) return;
  // Leaves a hole instead of erasing: erasing would shift later animators under a running pass and
  // make their slot_ values wrong. A repeated call does nothing, so the destructor may follow
  // onDeactivate().
  live_[a.slot_] = nullptr;
  a.slot_ = -1;
  ++holes_;
}

void AnimationSystem::compact() {
  // Moving entries during a pass could make the loop in lateFrame() skip an animator, so holes
  // wait until the pass is over.
  if (iterating_ || holes_ == 0) return;
  size_t w = 0;
  for (Animator* a : live_)
    if (a) {
      // Order is kept and each slot_ follows its animator: A, hole, C becomes A, C, and C goes
      // from slot 2 to 1. Writing in place works because w never overtakes the read position.
      a->slot_ = static_cast<int>(w);
      live_[w++] = a;
    }
  // Shrinking a vector keeps its capacity, so the room reserved by made() remains.
  live_.resize(w);
  holes_ = 0;
}

void AnimationSystem::lateFrame(float dt) {
  // Closes the holes left by animators switched off since the last pass, before the length is
  // taken.
  compact();
  ++iterating_;
  // Animators switched on during this pass join at the end and start next frame.
  size_t n = live_.size();
  // Goes by index because a callback may create an animator, and made() may then move the list's
  // storage. The entry is read afresh each time, as an earlier animator may have switched this one
  // off.
  for (size_t i = 0; i < n; ++i)
    if (Animator* a = live_[i]) a->advance(dt);
  --iterating_;
  compact();
}

}  // namespace rf

namespace rf {
namespace {
// Data files may name only controllers that exist under the current world's assets.
const bool kControllerNamesChecked =
    (setNameChecker(NameKind::Controller,
                    [](std::string_view n) {
                      // Without a current world there is no asset root to look under, so every
                      // name is accepted.
                      return !World::hasCurrent() ||
                             animationControllerExists(World::current().assetRoot(), n);
                    }),
     true);
}  // namespace
}  // namespace rf
