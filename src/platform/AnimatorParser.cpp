/*
 * Turns controller text into a checked AnimatorController, or into a list of problems with their
 * JSON paths. AnimatorController::parse reads the JSON, lets ControllerParser write straight into
 * the new controller, and hands that controller out only if the shared JsonReader has collected no
 * error. Parameters are read first, then states, then transitions, because later sections turn
 * names into indices of the earlier ones. A problem is recorded and reading goes on where it can,
 * so that one run reports as much as possible. Events and tracks get slots counted over the whole
 * controller, and events are also checked against the registered component types.
 */
#include <algorithm>
#include <cfloat>
#include <climits>
#include <filesystem>
#include <initializer_list>
#include <nlohmann/json.hpp>

#include "platform/Animator.h"
#include "platform/Describe.h"
#include "platform/JsonReader.h"

// The animation controller format (docs/animation-format.md) into an
// AnimatorController.

namespace rf {

using nlohmann::json;

namespace {

// Properties whose keys hold 0 or 1. They have no value in between, so their tracks step and
// refuse "linear".
bool isSwitch(TrackProperty p) {
  return p == TrackProperty::Visible || p == TrackProperty::Active || p == TrackProperty::ColliderEnabled;
}

// Collects the first message of the colour reader shared with scene files.
struct MessageContext : LoadContext {
  // Empty until the first error. value() adds it to its own message, which carries the path of the
  // key.
  std::string message;
  // The three lookups are only there to complete the interface: they find no object and accept any
  // name, so they add no message of their own.
  GameObject* resolveObject(std::string_view) override { return nullptr; }
  GameObject* resolveTemplate(std::string_view) override { return nullptr; }
  bool hasName(NameKind, std::string_view) override { return true; }
  void error(std::string m) override {
    if (message.empty()) message = std::move(m);
  }
};

// Both overloads extend a path by one step, so nested calls build it up: at("states", 1), then
// "events", then 0 gives states[1].events[0].
std::string at(const std::string& path, std::string_view key) { return jsonPath(path, key); }
std::string at(const std::string& path, size_t index) { return jsonPath(path, index); }

}  // namespace

// Reads one document into one controller. The bool methods return false once a problem has been
// reported, here or earlier; callers then drop the element but mostly go on checking its other
// members. References are held to both the reader and the controller, so both must outlive it.
struct ControllerParser {
  JsonReader<json>& r;
  // Filled in place, also while errors are being found, so it may be incomplete until parse() has
  // asked the reader whether all went well.
  AnimatorController& c;
  // Runs parallel to c.parameters_: the same index means the same parameter.
  std::vector<bool> badParameter;  // declared with a broken kind: no follow-up errors

  void fail(const std::string& path, const std::string& message) { r.fail(path, message); }

  // False only if j is not an object. The result of the key check is not passed on, so an object
  // with a key outside the list still has its other members read.
  bool object(const json& j, const std::string& path, std::initializer_list<std::string_view> keys) {
    if (!r.object(j, path)) return false;
    r.onlyKeys(j, keys, path);
    return true;
  }

  // A required string member; false (with the error reported) if absent or
  // not a string.
  bool string(const json& j, const std::string& path, const char* key, std::string& out) {
    return r.requiredString(j, path, key, out);
  }

  // A number that a float holds, in [lo, hi] once it is a float (times are
  // compared with lengths as the animator keeps them); otherwise the error
  // says what was expected.
  bool number(const json& v, const std::string& path, float lo, float hi, float& out,
              const std::string& expected) {
    float f = 0;
    // The comparison is made after rounding to float. With a length of 0.7, kept as about
    // 0.69999999, an event at 0.7 rounds to the same float and passes; compared as a double it
    // would lie past the end. The negated form also turns away a NaN, for which both comparisons
    // are false.
    if (!floatProblem(v, f).empty() || !(f >= lo && f <= hi)) {
      fail(path, expected + ", got " + v.dump());
      return false;
    }
    // Reached only on success; after a failure the caller's variable keeps its earlier value.
    out = f;
    return true;
  }

  // Each element of the array doc[key] that is an object with only the keys
  // given, with its path; nothing when doc has no such key.
  template <class F>
  void eachObject(const json& doc, const char* key, const char* of,
                  std::initializer_list<std::string_view> keys, F each) {
    // The key also serves as the error path, so doc has to be the root object.
    auto it = doc.find(key);
    if (it == doc.end()) return;
    if (!it->is_array()) return fail(key, std::string("expected an array of ") + of);
    for (size_t i = 0; i < it->size(); ++i) {
      std::string path = at(key, i);
      // A rejected element is skipped but still counts in the index, so later paths match the
      // positions in the file.
      if (object((*it)[i], path, keys)) each((*it)[i], path);
    }
  }

  // The order matters: "initial" and the transitions look up states by name, and conditions look
  // up parameters.
  void run(const json& doc) {
    if (!object(doc, "", {"parameters", "states", "initial", "transitions"})) return;
    parameters(doc);
    states(doc);
    // Without states each name in "initial" and in the transitions would be reported as unknown,
    // which would only bury the real problem.
    if (c.states_.empty()) return;
    if (auto it = doc.find("initial"); it != doc.end()) {
      // Without "initial" the index stays 0, the first state in the file. The lookup below assigns
      // and tests in one step, so a failed one leaves -1 behind.
      if (!it->is_string())
        fail("initial", "expected a state name");
      else if ((c.initial_ = c.findState(it->get<std::string>())) < 0) {
        fail("initial", "unknown state '" + it->get<std::string>() + "'");
        // Puts a valid index back in place of the -1 from the failed lookup.
        c.initial_ = 0;
      }
    }
    transitions(doc);
  }

  void parameters(const json& doc) {
    eachObject(doc, "parameters", "parameters", {"name", "kind", "default"},
               [this](const json& p, const std::string& path) { parameter(p, path); });
  }

  // Without a usable, new name the parameter is dropped. With a good name but a broken kind it is
  // still added and marked bad, so conditions that name it do not report an unknown parameter as
  // well.
  void parameter(const json& p, const std::string& path) {
    AnimatorParameter param;
    if (!string(p, path, "name", param.name)) return;
    if (param.name.empty()) {
      fail(at(path, "name"), "empty name");
      return;
    }
    // The first declaration stays; the second is reported and not added, so a name leads to one
    // index.
    if (c.findParameter(param.name) >= 0) {
      fail(at(path, "name"), "parameter '" + param.name + "' declared twice");
      return;
    }
    bool bad = false;
    std::string kind;
    if (!string(p, path, "kind", kind))
      bad = true;
    else if (kind == "flag")
      param.kind = ParameterKind::Flag;
    else if (kind == "float")
      param.kind = ParameterKind::Float;
    else if (kind == "int")
      param.kind = ParameterKind::Int;
    else if (kind == "trigger")
      param.kind = ParameterKind::Trigger;
    else {
      fail(at(path, "kind"), "unknown kind '" + kind + "' (flag, float, int or trigger)");
      bad = true;
    }
    // What a default may be depends on the kind, so it is left unchecked when the kind is broken.
    if (auto d = p.find("default"); d != p.end() && !bad) {
      std::string dp = at(path, "default");
      switch (param.kind) {
        case ParameterKind::Flag:
        case ParameterKind::Trigger:
          if (d->is_boolean())
            param.defaultBool = d->get<bool>();
          else
            fail(dp, std::string("expected a bool, got ") + d->type_name());
          break;
        case ParameterKind::Float:
          r.finiteFloat(*d, dp, param.defaultFloat);
          break;
        case ParameterKind::Int:
          r.integer(*d, dp, INT_MIN, INT_MAX, param.defaultInt);
          break;
      }
    }
    // These two pushes belong together: condition() uses a parameter's index in both vectors.
    c.parameters_.push_back(std::move(param));
    badParameter.push_back(bad);
  }

  // Works in two passes over the same array: the first adds the states with their names, the
  // second fills in length, loop, events and tracks.
  void states(const json& doc) {
    auto it = doc.find("states");
    if (it == doc.end()) return fail("states", "missing: a controller needs at least one state");
    if (!it->is_array() || it->empty()) return fail("states", "expected a non-empty array of states");
    // Names first, so that transitions and "initial" can name any state.
    for (size_t i = 0; i < it->size(); ++i) {
      const json& s = (*it)[i];
      std::string path = at("states", i);
      AnimatorState state;
      if (object(s, path, {"name", "length", "loop", "events", "tracks"}) &&
          string(s, path, "name", state.name)) {
        if (state.name.empty())
          fail(at(path, "name"), "empty name");
        else if (state.name == "any")
          fail(at(path, "name"), "\"any\" is reserved for transitions from every state");
        else if (c.findState(state.name) >= 0)
          fail(at(path, "name"), "state '" + state.name + "' declared twice");
      }
      // Added even when the element is broken, so that states_[i] belongs to element i of the
      // array. The second pass relies on this.
      c.states_.push_back(std::move(state));
    }
    for (size_t i = 0; i < it->size(); ++i) {
      const json& s = (*it)[i];
      // Already reported in the first pass.
      if (!s.is_object()) continue;
      std::string path = at("states", i);
      // The reference stays valid because nothing is added to states_ during this pass.
      AnimatorState& state = c.states_[i];
      // The length has to be read before events and tracks, whose times are checked against it.
      auto len = s.find("length");
      if (len == s.end())
        fail(at(path, "length"), "missing (seconds)");
      else
        number(*len, at(path, "length"), 0, FLT_MAX, state.length, "expected seconds >= 0");
      if (auto lp = s.find("loop"); lp != s.end()) {
        if (!lp->is_boolean())
          fail(at(path, "loop"), std::string("expected a bool, got ") + lp->type_name());
        else
          state.loop = lp->get<bool>();
      }
      // The clip position of a looping state is its time modulo the length, which has no meaning
      // for 0. A state that does not loop may have length 0. A length that is absent or not a
      // number was reported above and gets no second message.
      if (state.loop && state.length <= 0 && len != s.end() && len->is_number())
        fail(at(path, "length"), "a looping state needs a length above 0");
      if (auto ev = s.find("events"); ev != s.end()) events(*ev, at(path, "events"), state);
      if (auto tr = s.find("tracks"); tr != s.end()) tracks(*tr, at(path, "tracks"), state);
    }
  }

  void events(const json& list, const std::string& path, AnimatorState& state) {
    if (!list.is_array()) return fail(path, "expected an array of events");
    for (size_t i = 0; i < list.size(); ++i) {
      const json& e = list[i];
      std::string ep = at(path, i);
      if (!object(e, ep, {"time", "call", "arg"})) continue;
      AnimatorEvent ev;
      // Cleared by a problem in one member while the others are still checked, so a bad time and a
      // bad argument are both reported in one run.
      bool ok = true;
      auto t = e.find("time");
      if (t == e.end()) {
        fail(at(ep, "time"), "missing (seconds into the state)");
        ok = false;
      } else if (!number(*t, at(ep, "time"), 0, state.length, ev.time,
                         "expected seconds from 0 to the state's length " + formatNumber(state.length))) {
        ok = false;
      }
      // Read before "call", because resolveCall compares the operation's argument kind with
      // ev.arg.
      if (auto a = e.find("arg"); a != e.end()) {
        if (std::string why = opArgProblem(*a, ev.arg); !why.empty()) {
          fail(at(ep, "arg"), why);
          ok = false;
        }
      }
      std::string call;
      if (!string(e, ep, "call", call)) continue;
      if (!resolveCall(call, at(ep, "call"), ev)) ok = false;
      if (!ok) continue;
      // Only accepted events take a slot, so slots run from 0 to eventCount() - 1 without gaps.
      // They are given in file order, before the sort: events at 0.5 and 0.2 get slots 0 and 1,
      // and the sorted list then holds slot 1 before slot 0.
      ev.slot = c.eventCount_++;
      state.events.push_back(std::move(ev));
    }
    // A plain sort could swap events with equal times; the stable one keeps them in file order.
    std::stable_sort(state.events.begin(), state.events.end(),
                     [](const AnimatorEvent& a, const AnimatorEvent& b) { return a.time < b.time; });
  }

  // "Type.operation" must name a registered type that has the operation;
  // "operation" must be an operation of some registered type. The argument
  // must suit the operation (for a bare name: one of the types having it).
  bool resolveCall(const std::string& call, const std::string& path, AnimatorEvent& ev) {
    auto& types = TypeRegistry::instance();
    // The first dot splits the text, so "A.b.c" means operation "b.c" of type "A". Text without a
    // dot is taken as a bare operation name further down.
    size_t dot = call.find('.');
    if (dot != std::string::npos) {
      std::string typeName = call.substr(0, dot);
      ev.operation = call.substr(dot + 1);
      if (typeName.empty() || ev.operation.empty()) {
        fail(path, "expected \"Component.operation\" or \"operation\", got '" + call + "'");
        return false;
      }
      ev.type = types.find(typeName);
      if (!ev.type) {
        fail(path, "no component type '" + typeName + "' is registered");
        return false;
      }
      const OpDesc* op = ev.type->op(ev.operation);
      if (!op) {
        fail(path, "component type '" + typeName + "' has no operation '" + ev.operation + "'");
        return false;
      }
      if (!argFits(op->arg, ev.arg)) {
        fail(path, "'" + call + "' takes " + argKindName(op->arg) + ", the event gives " + argName(ev.arg));
        return false;
      }
      // An int that gets this far was accepted for a float operation. It is converted once here,
      // so 2 is stored as 2.0f and the event holds the type the operation declares.
      if (op->arg == ArgKind::Float)
        if (auto* i = std::get_if<int>(&ev.arg)) ev.arg = static_cast<float>(*i);
      return true;
    }
    if (call.empty()) {
      fail(path, "empty operation name");
      return false;
    }
    // For a bare name ev.type stays null and the argument stays as written: types that share the
    // name may take different kinds, and no single one is chosen here.
    ev.operation = call;
    // Tells two failures apart: null after the loop means that no type has the operation,
    // otherwise some type has it but none takes this argument. The message then gives the kind
    // wanted by the last such type.
    const OpDesc* any = nullptr;
    for (auto& t : types.all()) {
      const OpDesc* op = t->op(call);
      if (!op) continue;
      any = op;
      if (argFits(op->arg, ev.arg)) return true;
    }
    if (!any)
      fail(path, "no registered component type has an operation '" + call + "'");
    else
      fail(path, "'" + call + "' takes " + argKindName(any->arg) + ", the event gives " + argName(ev.arg));
    return false;
  }

  void tracks(const json& list, const std::string& path, AnimatorState& state) {
    if (!list.is_array()) return fail(path, "expected an array of tracks");
    for (size_t i = 0; i < list.size(); ++i) {
      const json& t = list[i];
      std::string tp = at(path, i);
      if (!object(t, tp, {"target", "property", "keys", "interpolate"})) continue;
      AnimatorTrack track;
      bool ok = true;
      if (auto tg = t.find("target"); tg != t.end()) {
        if (!tg->is_string()) {
          fail(at(tp, "target"), "expected \"\" or a child path, got " + tg->dump());
          ok = false;
        } else {
          track.target = tg->get<std::string>();
        }
      }
      std::string prop;
      if (!string(t, tp, "property", prop)) continue;
      // Names are compared through trackPropertyName, so the spelling is kept in one place. A
      // property missing from this array would be reported as unknown.
      static const TrackProperty all[] = {TrackProperty::LocalPosition, TrackProperty::LocalScale,
                                          TrackProperty::Tint,          TrackProperty::Visible,
                                          TrackProperty::Active,        TrackProperty::ColliderEnabled};
      bool known = false;
      for (TrackProperty p : all)
        if (prop == trackPropertyName(p)) {
          track.property = p;
          known = true;
        }
      if (!known) {
        fail(at(tp, "property"),
             "unknown property '" + prop +
                 "' (localPosition, localScale, tint, visible, active or colliderEnabled)");
        // What a key's value may look like depends on the property, so the keys cannot be checked
        // without it.
        continue;
      }
      if (track.property == TrackProperty::ColliderEnabled && !colliderType()) {
        fail(at(tp, "property"),
             "colliderEnabled needs the component type 'Collider', which is not registered");
        ok = false;
      }
      // The default when "interpolate" is absent: switches step, the other properties are linear.
      track.step = isSwitch(track.property);
      if (auto ip = t.find("interpolate"); ip != t.end()) {
        // Anything but a string becomes "" here, matches neither mode and ends in the last error
        // branch.
        std::string mode = ip->is_string() ? ip->get<std::string>() : "";
        if (mode == "step")
          track.step = true;
        else if (mode == "linear" && !isSwitch(track.property))
          track.step = false;
        else if (mode == "linear") {
          fail(at(tp, "interpolate"),
               std::string(trackPropertyName(track.property)) + " is a switch and only steps");
          ok = false;
        } else {
          fail(at(tp, "interpolate"), "expected \"linear\" or \"step\", got " + ip->dump());
          ok = false;
        }
      }
      // Called even if ok is already false, so that problems in the keys are reported in the same
      // run.
      if (!keys(t, tp, state, track)) ok = false;
      if (!ok) continue;
      // Counted like event slots: rejected tracks take none. Tracks are not sorted and stay in
      // file order.
      track.slot = c.trackCount_++;
      state.tracks.push_back(std::move(track));
    }
  }

  // Fills track.keys and track.width. A bad key does not end the loop; it only makes the result
  // false, and the caller then drops the whole track.
  bool keys(const json& t, const std::string& tp, const AnimatorState& state, AnimatorTrack& track) {
    auto ks = t.find("keys");
    std::string kp = at(tp, "keys");
    if (ks == t.end()) {
      fail(kp, "missing: [[time, value], ...]");
      return false;
    }
    if (!ks->is_array() || ks->empty()) {
      fail(kp, "expected a non-empty array of [time, value]");
      return false;
    }
    bool ok = true;
    for (size_t i = 0; i < ks->size(); ++i) {
      const json& k = (*ks)[i];
      std::string p = at(kp, i);
      if (!k.is_array() || k.size() != 2 || !k[0].is_number()) {
        fail(p, "expected [time, value], got " + k.dump());
        ok = false;
        continue;
      }
      AnimatorKey key;
      // The time becomes a float before it is compared, for the same reason as in number().
      if (!r.finiteFloat(k[0], p, key.time)) {
        ok = false;
        continue;
      }
      // Both ends are allowed. Keys may share a time; only one earlier than the key before it is
      // out of order.
      if (key.time < 0 || key.time > state.length) {
        fail(p, "time " + k[0].dump() + " is outside the state's length " + formatNumber(state.length));
        ok = false;
      } else if (!track.keys.empty() && key.time < track.keys.back().time) {
        fail(p, "keys must be in time order");
        ok = false;
      }
      int width = 0;
      if (!value(k[1], p, track.property, key, width)) {
        ok = false;
        continue;
      }
      // The first key with a readable value sets the width for the track; [1, 2] followed by [1,
      // 2, 3] is an error.
      if (track.keys.empty())
        track.width = width;
      else if (width != track.width) {
        fail(p, "every key of a track needs the same number of values");
        ok = false;
      }
      // Also stored when its time was reported, so the next key is compared with its direct
      // neighbour. In a state of length 3, times 0, 2, 1, 1.5 give one message, for the 1, because
      // 1.5 is then compared with 1.
      track.keys.push_back(key);
    }
    return ok;
  }

  // Writes the value into key.value and the count of numbers into width. Both are meant to be used
  // only when it returns true, since a vector that fails halfway has already written its first
  // numbers.
  bool value(const json& v, const std::string& path, TrackProperty prop, AnimatorKey& key, int& width) {
    switch (prop) {
      case TrackProperty::LocalPosition:
      case TrackProperty::LocalScale: {
        bool ok = v.is_array() && (v.size() == 2 || v.size() == 3);
        for (size_t i = 0; ok && i < v.size(); ++i)
          ok = v[i].is_number() && floatProblem(v[i], key.value[i]).empty();
        if (!ok) {
          fail(path, std::string(trackPropertyName(prop)) + " expects [x, y] or [x, y, z], got " + v.dump());
          return false;
        }
        width = static_cast<int>(v.size());
        return true;
      }
      case TrackProperty::Tint: {
        // The colour reader reports to a context of its own. Catching its message here lets the
        // error name the path of the key.
        MessageContext ctx;
        Color col;
        if (!loadColor(v, col, ctx)) {
          fail(path, "tint expects [r, g, b(, a)] or \"#rrggbb(aa)\": " + ctx.message);
          return false;
        }
        width = 4;
        key.value[0] = col.r;
        key.value[1] = col.g;
        key.value[2] = col.b;
        key.value[3] = col.a;
        return true;
      }
      case TrackProperty::Visible:
      case TrackProperty::Active:
      case TrackProperty::ColliderEnabled:
        if (!v.is_boolean()) {
          fail(path, std::string(trackPropertyName(prop)) + " expects true or false, got " + v.dump());
          return false;
        }
        width = 1;
        // Switches share the float storage of the other properties.
        key.value[0] = v.get<bool>() ? 1.0f : 0.0f;
        return true;
    }
    // Each property returns from its case above, so this is reached only by a value outside the
    // enum.
    return false;
  }

  void transitions(const json& doc) {
    eachObject(doc, "transitions", "transitions", {"from", "to", "conditions", "exitTime", "canSelf"},
               [this](const json& t, const std::string& path) { transition(t, path); });
  }

  void transition(const json& t, const std::string& path) {
    // tr.from starts as kAnyState, so "any" needs no assignment below.
    AnimatorTransition tr;
    bool ok = true;
    std::string from, to;
    if (!string(t, path, "from", from))
      ok = false;
    else if (from != "any" && (tr.from = c.findState(from)) < 0) {
      // findState gives -1 for an unknown name, which is also kAnyState, so from here on the
      // broken source looks like "any". Only ok = false keeps the transition out of
      // anyTransitions_.
      fail(at(path, "from"), "unknown state '" + from + "'");
      ok = false;
    }
    if (!string(t, path, "to", to))
      ok = false;
    else if ((tr.to = c.findState(to)) < 0) {
      fail(at(path, "to"), "unknown state '" + to + "'");
      ok = false;
    }
    // May be above 1: 2.5 waits until halfway through a looping state's third pass. hasExitTime is
    // kept apart from the value because an exit time of 0 is valid and differs from having none.
    if (auto e = t.find("exitTime"); e != t.end()) {
      if (number(*e, at(path, "exitTime"), 0, FLT_MAX, tr.exitTime,
                 "expected a fraction of the state's length >= 0"))
        tr.hasExitTime = true;
      else
        ok = false;
    }
    if (auto s = t.find("canSelf"); s != t.end()) {
      if (!s->is_boolean()) {
        fail(at(path, "canSelf"), std::string("expected a bool, got ") + s->type_name());
        ok = false;
      } else if (tr.from != AnimatorTransition::kAnyState) {
        fail(at(path, "canSelf"), "only transitions from \"any\" take canSelf");
        ok = false;
      } else {
        tr.canSelf = s->get<bool>();
      }
    }
    if (auto cs = t.find("conditions"); cs != t.end()) {
      if (!cs->is_array()) {
        fail(at(path, "conditions"), "expected an array of conditions");
        ok = false;
      } else {
        // Goes on after a bad condition so that the later ones are checked too.
        for (size_t k = 0; k < cs->size(); ++k) {
          AnimatorCondition cond;
          if (condition((*cs)[k], at(at(path, "conditions"), k), cond))
            tr.conditions.push_back(cond);
          else
            ok = false;
        }
      }
    }
    // Without a condition or an exit time such a transition would fire in
    // every frame it is allowed to.
    bool repeats = tr.from == AnimatorTransition::kAnyState || tr.from == tr.to;
    // Tests ok first because tr.from and tr.to mean nothing after a failed lookup. A transition
    // from one state to a different one may have neither condition nor exit time: firing it leaves
    // the source state, so it does not repeat by itself.
    if (ok && repeats && tr.conditions.empty() && !tr.hasExitTime) {
      fail(path, tr.from == tr.to ? "a transition to its own state needs a condition or an exitTime"
                                  : "a transition from \"any\" needs a condition or an exitTime");
      ok = false;
    }
    if (!ok) return;
    // Taken before the push below, so it is the place the transition is about to get. Rejected
    // transitions never reach this line, which keeps the indices dense and both kinds of list in
    // file order.
    int index = static_cast<int>(c.transitions_.size());
    if (tr.from == AnimatorTransition::kAnyState)
      c.anyTransitions_.push_back(index);
    else
      c.states_[tr.from].transitions.push_back(index);
    c.transitions_.push_back(std::move(tr));
  }

  // Turns one JSON condition into a parameter index, a test and, for the numeric tests, a value.
  // The key that is present picks the test, and the parameter's kind decides whether that test is
  // allowed.
  bool condition(const json& j, const std::string& path, AnimatorCondition& cond) {
    if (!object(j, path, {"parameter", "is", "greater", "less", "equals", "set"})) return false;
    std::string name;
    if (!string(j, path, "parameter", name)) return false;
    cond.parameter = c.findParameter(name);
    if (cond.parameter < 0) {
      fail(at(path, "parameter"), "unknown parameter '" + name + "'");
      return false;
    }
    const char* tests[] = {"is", "greater", "less", "equals", "set"};
    const char* test = nullptr;
    int count = 0;
    for (const char* k : tests)
      if (j.contains(k)) {
        test = k;
        ++count;
      }
    // Also ensures that test is not null below. A range such as 1 < x < 5 takes two conditions,
    // one with "greater" and one with "less", since all conditions of a transition must hold.
    if (count != 1) {
      fail(path, "a condition takes exactly one of is, greater, less, equals, set");
      return false;
    }
    // The broken kind was reported at its declaration, so this fails without a message.
    if (badParameter[cond.parameter]) return false;
    ParameterKind kind = c.parameters_[cond.parameter].kind;
    const json& v = j[test];
    std::string vp = at(path, test);
    // Returns false in all cases, so a caller can report and leave in one statement.
    auto mismatch = [&](const char* wants) {
      fail(vp, std::string("'") + test + "' tests " + wants + ", '" + name + "' is a " +
                   parameterKindName(kind) + " parameter");
      return false;
    };
    std::string t = test;
    if (t == "is") {
      if (kind != ParameterKind::Flag) return mismatch("a flag");
      if (!v.is_boolean()) {
        fail(vp, "expected true or false, got " + v.dump());
        return false;
      }
      // The wanted value goes into the test itself: "is": false becomes IsFalse, and cond.value is
      // not used.
      cond.test = v.get<bool>() ? ConditionTest::IsTrue : ConditionTest::IsFalse;
      return true;
    }
    if (t == "set") {
      if (kind != ParameterKind::Trigger) return mismatch("a trigger");
      // Only true is accepted, as there is no test for a trigger that is not set.
      if (!v.is_boolean() || !v.get<bool>()) {
        fail(vp, "expected true, got " + v.dump());
        return false;
      }
      cond.test = ConditionTest::TriggerSet;
      return true;
    }
    // Only greater, less and equals are left at this point.
    if (kind != ParameterKind::Float && kind != ParameterKind::Int) return mismatch("a float or an int");
    if (!v.is_number()) {
      fail(vp, "expected a number, got " + v.dump());
      return false;
    }
    // A value written as 2.0 counts as a float in the JSON library and is refused here. "greater"
    // and "less" may take a fraction with an int parameter: greater than 2.5 holds from 3 up.
    if (kind == ParameterKind::Int && t == "equals" && !v.is_number_integer()) {
      fail(vp, "'" + name + "' is an int parameter: expected an integer, got " + v.dump());
      return false;
    }
    if (!r.finiteFloat(v, vp, cond.value)) return false;
    cond.test = t == "greater" ? ConditionTest::Greater
                : t == "less"  ? ConditionTest::Less
                               : ConditionTest::Equals;
    return true;
  }
};

std::unique_ptr<AnimatorController> AnimatorController::parse(std::string_view text,
                                                              const std::string& fileName,
                                                              std::string& error) {
  json doc;
  if (!parseJsonText(text, fileName, doc, error)) return nullptr;
  auto c = std::make_unique<AnimatorController>();
  // The file name without folder and extension: "animations/Door.json" gives "Door".
  c->name_ = std::filesystem::path(fileName).stem().string();
  JsonReader<json> reader(fileName);
  ControllerParser p{reader, *c, {}};
  p.run(doc);
  // The controller may be half filled at this point. Returning null destroys it, so a caller never
  // sees one that failed a check.
  if (!reader.ok()) {
    error = reader.errorText();
    return nullptr;
  }
  return c;
}

}  // namespace rf
