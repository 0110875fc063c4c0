#include "platform/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <unordered_map>

#include "platform/DataFile.h"
#include "platform/Describe.h"
#include "platform/Log.h"

namespace rf {

using nlohmann::json;

RF_COMPONENT(Animator)
RF_SYSTEM(50, [](World& w) { return std::make_unique<AnimationSystem>(w); })

void Animator::describe(TypeBuilder<Animator>& d) {
  d.field("controller", &Animator::controller);
}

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

// Looked up by name so that animation does not depend on the physics code.
// Only a found type is remembered: the type may be registered after the
// first question (tests register stand-ins).
const TypeDesc* colliderType() {
  static const TypeDesc* t = nullptr;
  if (!t) t = TypeRegistry::instance().find("Collider");
  return t;
}

bool isSwitch(TrackProperty p) {
  return p == TrackProperty::Visible || p == TrackProperty::Active || p == TrackProperty::ColliderEnabled;
}

// Whether an operation taking `kind` can be called with `arg`; no argument
// means the operation's default value.
bool argFits(ArgKind kind, const OpArg& arg) {
  if (std::holds_alternative<std::monostate>(arg)) return true;
  switch (kind) {
    case ArgKind::None:
      return false;
    case ArgKind::Int:
      return std::holds_alternative<int>(arg);
    case ArgKind::Float:
      return std::holds_alternative<float>(arg) || std::holds_alternative<int>(arg);
    case ArgKind::String:
      return std::holds_alternative<std::string>(arg);
    case ArgKind::Bool:
      return std::holds_alternative<bool>(arg);
  }
  return false;
}

const char* argName(const OpArg& a) {
  if (std::holds_alternative<int>(a)) return "an int";
  if (std::holds_alternative<float>(a)) return "a float";
  if (std::holds_alternative<std::string>(a)) return "a string";
  if (std::holds_alternative<bool>(a)) return "a bool";
  return "no argument";
}

// Collects the first message of the colour reader shared with scene files.
struct MessageContext : LoadContext {
  std::string message;
  GameObject* resolveObject(std::string_view) override { return nullptr; }
  GameObject* resolveTemplate(std::string_view) override { return nullptr; }
  bool hasName(NameKind, std::string_view) override { return true; }
  void error(std::string m) override {
    if (message.empty()) message = std::move(m);
  }
};

std::string at(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}
std::string at(const std::string& path, size_t index) {
  return path + "[" + std::to_string(index) + "]";
}

std::string seconds(float s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", s);
  return buf;
}

double clipTime(const AnimatorState& s, double t) {
  if (s.length <= 0) return 0;
  return s.loop ? std::fmod(t, static_cast<double>(s.length)) : std::min(t, static_cast<double>(s.length));
}

// A looping state shorter than a frame fires its events on every pass; this
// bounds the passes handled in one frame.
constexpr int kMaxPassesPerFrame = 64;

}  // namespace

// ---------------------------------------------------------------- parsing

struct ControllerParser {
  const std::string& file;
  AnimatorController& c;
  std::vector<std::string> errors;
  std::vector<bool> badParameter;  // declared with a broken kind: no follow-up errors

  void fail(const std::string& path, const std::string& message) {
    errors.push_back(file + ": " + (path.empty() ? "" : path + ": ") + message);
  }

  bool object(const json& j, const std::string& path, std::initializer_list<std::string_view> keys) {
    if (!j.is_object()) {
      fail(path, std::string("expected an object, got ") + j.type_name());
      return false;
    }
    for (auto& [k, _] : j.items())
      if (std::find(keys.begin(), keys.end(), k) == keys.end()) fail(at(path, k), "unknown key");
    return true;
  }

  // A required string member; false (with the error reported) if absent or
  // not a string.
  bool string(const json& j, const std::string& path, const char* key, std::string& out) {
    auto it = j.find(key);
    if (it == j.end()) {
      fail(at(path, key), "missing");
      return false;
    }
    if (!it->is_string()) {
      fail(at(path, key), std::string("expected a string, got ") + it->type_name());
      return false;
    }
    out = it->get<std::string>();
    return true;
  }

  void run(const json& doc) {
    if (!object(doc, "", {"parameters", "states", "initial", "transitions"})) return;
    parameters(doc);
    states(doc);
    if (c.states_.empty()) return;
    if (auto it = doc.find("initial"); it != doc.end()) {
      if (!it->is_string())
        fail("initial", "expected a state name");
      else if ((c.initial_ = c.findState(it->get<std::string>())) < 0) {
        fail("initial", "unknown state '" + it->get<std::string>() + "'");
        c.initial_ = 0;
      }
    }
    transitions(doc);
  }

  void parameters(const json& doc) {
    auto it = doc.find("parameters");
    if (it == doc.end()) return;
    if (!it->is_array()) return fail("parameters", "expected an array of parameters");
    for (size_t i = 0; i < it->size(); ++i) {
      const json& p = (*it)[i];
      std::string path = at("parameters", i);
      if (!object(p, path, {"name", "kind", "default"})) continue;
      AnimatorParameter param;
      if (!string(p, path, "name", param.name)) continue;
      if (param.name.empty()) {
        fail(at(path, "name"), "empty name");
        continue;
      }
      if (c.findParameter(param.name) >= 0) {
        fail(at(path, "name"), "parameter '" + param.name + "' declared twice");
        continue;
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
            if (d->is_number())
              param.defaultFloat = d->get<float>();
            else
              fail(dp, std::string("expected a number, got ") + d->type_name());
            break;
          case ParameterKind::Int:
            if (d->is_number_integer())
              param.defaultInt = d->get<int>();
            else
              fail(dp, "expected an integer, got " + d->dump());
            break;
        }
      }
      c.parameters_.push_back(std::move(param));
      badParameter.push_back(bad);
    }
  }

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
      c.states_.push_back(std::move(state));
    }
    for (size_t i = 0; i < it->size(); ++i) {
      const json& s = (*it)[i];
      if (!s.is_object()) continue;
      std::string path = at("states", i);
      AnimatorState& state = c.states_[i];
      auto len = s.find("length");
      if (len == s.end())
        fail(at(path, "length"), "missing (seconds)");
      else if (!len->is_number() || len->get<double>() < 0)
        fail(at(path, "length"), "expected seconds >= 0, got " + len->dump());
      else
        state.length = len->get<float>();
      if (auto lp = s.find("loop"); lp != s.end()) {
        if (!lp->is_boolean())
          fail(at(path, "loop"), std::string("expected a bool, got ") + lp->type_name());
        else
          state.loop = lp->get<bool>();
      }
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
      bool ok = true;
      auto t = e.find("time");
      if (t == e.end()) {
        fail(at(ep, "time"), "missing (seconds into the state)");
        ok = false;
      } else if (!t->is_number() || t->get<double>() < 0 || t->get<float>() > state.length) {
        fail(at(ep, "time"),
             "expected seconds from 0 to the state's length " + seconds(state.length) + ", got " + t->dump());
        ok = false;
      } else {
        ev.time = t->get<float>();
      }
      if (auto a = e.find("arg"); a != e.end()) {
        if (a->is_boolean())
          ev.arg = a->get<bool>();
        else if (a->is_number_integer())
          ev.arg = a->get<int>();
        else if (a->is_number())
          ev.arg = a->get<float>();
        else if (a->is_string())
          ev.arg = a->get<std::string>();
        else {
          fail(at(ep, "arg"), "expected an int, float, string or bool, got " + a->dump());
          ok = false;
        }
      }
      std::string call;
      if (!string(e, ep, "call", call)) continue;
      if (!resolveCall(call, at(ep, "call"), ev)) ok = false;
      if (!ok) continue;
      ev.slot = c.eventCount_++;
      state.events.push_back(std::move(ev));
    }
    std::stable_sort(state.events.begin(), state.events.end(),
                     [](const AnimatorEvent& a, const AnimatorEvent& b) { return a.time < b.time; });
  }

  // "Type.operation" must name a registered type that has the operation;
  // "operation" must be an operation of some registered type. The argument
  // must suit the operation (for a bare name: one of the types having it).
  bool resolveCall(const std::string& call, const std::string& path, AnimatorEvent& ev) {
    auto& types = TypeRegistry::instance();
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
      if (op->arg == ArgKind::Float)
        if (auto* i = std::get_if<int>(&ev.arg)) ev.arg = static_cast<float>(*i);
      return true;
    }
    if (call.empty()) {
      fail(path, "empty operation name");
      return false;
    }
    ev.operation = call;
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
        continue;
      }
      if (track.property == TrackProperty::ColliderEnabled && !colliderType()) {
        fail(at(tp, "property"),
             "colliderEnabled needs the component type 'Collider', which is not registered");
        ok = false;
      }
      track.step = isSwitch(track.property);
      if (auto ip = t.find("interpolate"); ip != t.end()) {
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
      if (!keys(t, tp, state, track)) ok = false;
      if (!ok) continue;
      track.slot = c.trackCount_++;
      state.tracks.push_back(std::move(track));
    }
  }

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
      key.time = k[0].get<float>();
      if (key.time < 0 || key.time > state.length) {
        fail(p, "time " + k[0].dump() + " is outside the state's length " + seconds(state.length));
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
      if (track.keys.empty())
        track.width = width;
      else if (width != track.width) {
        fail(p, "every key of a track needs the same number of values");
        ok = false;
      }
      track.keys.push_back(key);
    }
    return ok;
  }

  bool value(const json& v, const std::string& path, TrackProperty prop, AnimatorKey& key, int& width) {
    switch (prop) {
      case TrackProperty::LocalPosition:
      case TrackProperty::LocalScale: {
        bool ok = v.is_array() && (v.size() == 2 || v.size() == 3);
        for (size_t i = 0; ok && i < v.size(); ++i) ok = v[i].is_number();
        if (!ok) {
          fail(path, std::string(trackPropertyName(prop)) + " expects [x, y] or [x, y, z], got " + v.dump());
          return false;
        }
        width = static_cast<int>(v.size());
        for (int i = 0; i < width; ++i) key.value[i] = v[i].get<float>();
        return true;
      }
      case TrackProperty::Tint: {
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
        key.value[0] = v.get<bool>() ? 1.0f : 0.0f;
        return true;
    }
    return false;
  }

  void transitions(const json& doc) {
    auto it = doc.find("transitions");
    if (it == doc.end()) return;
    if (!it->is_array()) return fail("transitions", "expected an array of transitions");
    for (size_t i = 0; i < it->size(); ++i) {
      const json& t = (*it)[i];
      std::string path = at("transitions", i);
      if (!object(t, path, {"from", "to", "conditions", "exitTime", "canSelf"})) continue;
      AnimatorTransition tr;
      bool ok = true;
      std::string from, to;
      if (!string(t, path, "from", from))
        ok = false;
      else if (from != "any" && (tr.from = c.findState(from)) < 0) {
        fail(at(path, "from"), "unknown state '" + from + "'");
        ok = false;
      }
      if (!string(t, path, "to", to))
        ok = false;
      else if ((tr.to = c.findState(to)) < 0) {
        fail(at(path, "to"), "unknown state '" + to + "'");
        ok = false;
      }
      if (auto e = t.find("exitTime"); e != t.end()) {
        if (!e->is_number() || e->get<double>() < 0) {
          fail(at(path, "exitTime"), "expected a fraction of the state's length >= 0, got " + e->dump());
          ok = false;
        } else {
          tr.hasExitTime = true;
          tr.exitTime = e->get<float>();
        }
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
      if (ok && repeats && tr.conditions.empty() && !tr.hasExitTime) {
        fail(path, tr.from == tr.to ? "a transition to its own state needs a condition or an exitTime"
                                    : "a transition from \"any\" needs a condition or an exitTime");
        ok = false;
      }
      if (!ok) continue;
      int index = static_cast<int>(c.transitions_.size());
      if (tr.from == AnimatorTransition::kAnyState)
        c.anyTransitions_.push_back(index);
      else
        c.states_[tr.from].transitions.push_back(index);
      c.transitions_.push_back(std::move(tr));
    }
  }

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
    if (count != 1) {
      fail(path, "a condition takes exactly one of is, greater, less, equals, set");
      return false;
    }
    if (badParameter[cond.parameter]) return false;
    ParameterKind kind = c.parameters_[cond.parameter].kind;
    const json& v = j[test];
    std::string vp = at(path, test);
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
      cond.test = v.get<bool>() ? ConditionTest::IsTrue : ConditionTest::IsFalse;
      return true;
    }
    if (t == "set") {
      if (kind != ParameterKind::Trigger) return mismatch("a trigger");
      if (!v.is_boolean() || !v.get<bool>()) {
        fail(vp, "expected true, got " + v.dump());
        return false;
      }
      cond.test = ConditionTest::TriggerSet;
      return true;
    }
    if (kind != ParameterKind::Float && kind != ParameterKind::Int) return mismatch("a float or an int");
    if (!v.is_number()) {
      fail(vp, "expected a number, got " + v.dump());
      return false;
    }
    if (kind == ParameterKind::Int && t == "equals" && !v.is_number_integer()) {
      fail(vp, "'" + name + "' is an int parameter: expected an integer, got " + v.dump());
      return false;
    }
    cond.value = v.get<float>();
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
  c->name_ = std::filesystem::path(fileName).stem().string();
  ControllerParser p{fileName, *c, {}, {}};
  p.run(doc);
  if (!p.errors.empty()) {
    error.clear();
    for (auto& e : p.errors) error += (error.empty() ? "" : "\n") + e;
    return nullptr;
  }
  return c;
}

namespace {
std::string controllerPath(const std::string& assetRoot, std::string_view name) {
  return assetRoot + "/animations/" + std::string(name) + ".json";
}
}  // namespace

const AnimatorController* AnimatorController::load(const std::string& assetRoot, std::string_view name,
                                                   std::string& error) {
  static std::unordered_map<std::string, std::unique_ptr<AnimatorController>> cache;
  std::string path = controllerPath(assetRoot, name);
  if (auto it = cache.find(path); it != cache.end()) return it->second.get();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = path + ": no animation controller '" + std::string(name) + "'";
    return nullptr;
  }
  std::string text;
  if (!readTextFile(path, text, error)) return nullptr;
  auto c = parse(text, path, error);
  if (!c) return nullptr;
  c->name_ = std::string(name);
  return cache.emplace(std::move(path), std::move(c)).first->second.get();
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
  if (name.empty()) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(controllerPath(assetRoot, name), ec);
}

void AnimatorTrack::sample(float t, float out[4]) const {
  const AnimatorKey* k = &keys.front();
  if (t >= keys.back().time) {
    k = &keys.back();
  } else if (t > keys.front().time) {
    // The last key at or before t; keys are few, a linear walk is enough.
    size_t i = 0;
    while (i + 1 < keys.size() && keys[i + 1].time <= t) ++i;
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
  if (slot_ >= 0 && system_) system_->remove(*this);
}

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
    ++serial_;
  }
  if (slot_ >= 0) bind();
}

void Animator::resetToEntry() {
  if (!asset_) return;
  const auto& params = asset_->parameters();
  for (size_t i = 0; i < params.size(); ++i) {
    values_[i].b = params[i].defaultBool;
    values_[i].f = params[i].defaultFloat;
    values_[i].i = params[i].defaultInt;
  }
  enterState(asset_->initialState());
}

void Animator::enterState(int state) {
  state_ = state;
  time_ = 0;
  entered_ = true;
  ++serial_;
}

void Animator::onCreate() {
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
  bind();
}

void Animator::onDeactivate() {
  if (system_) system_->remove(*this);
  ++serial_;
  resetToEntry();
}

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
  return const_cast<Animator*>(this)->value(name, kind);
}

void Animator::setBool(std::string_view name, bool v) {
  if (Value* p = value(name, ParameterKind::Flag)) p->b = v;
}

bool Animator::getBool(std::string_view name) const {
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

void Animator::setInteger(std::string_view name, int v) {
  if (Value* p = value(name, ParameterKind::Int)) p->i = v;
}

int Animator::getInteger(std::string_view name) const {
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
  static const std::string none;
  return state_ >= 0 ? asset_->states()[state_].name : none;
}

float Animator::currentStateLength() const {
  return state_ >= 0 ? asset_->states()[state_].length : 0.0f;
}

float Animator::currentStateTime() const {
  return state_ >= 0 ? static_cast<float>(time_) : 0.0f;
}

float Animator::normalizedTime() const {
  if (state_ < 0) return 0;
  float len = asset_->states()[state_].length;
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
  if (t.hasExitTime && normalizedTime() < t.exitTime) return false;
  const auto& params = asset_->parameters();
  for (const AnimatorCondition& c : t.conditions) {
    const Value& v = values_[c.parameter];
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
  if (!asset_ || state_ < 0 || !(dt > 0)) return;
  const AnimatorTransition* fire = nullptr;
  for (int i : asset_->anyTransitions()) {
    const AnimatorTransition& t = asset_->transitions()[i];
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

  const uint32_t serial = serial_;
  const AnimatorState& s = asset_->states()[state_];
  double t0 = time_, t1 = time_ + dt;
  bool fromEntry = entered_;
  time_ = t1;
  entered_ = false;
  fireEvents(s, t0, t1, fromEntry, serial);
  if (!still(serial)) return;
  float clip = static_cast<float>(clipTime(s, t1));
  for (const AnimatorTrack& t : s.tracks) {
    applyTrack(t, clip);
    if (!still(serial)) return;
  }
}

void Animator::fireEvents(const AnimatorState& s, double t0, double t1, bool fromEntry, uint32_t serial) {
  if (s.events.empty()) return;
  auto due = [&](double at) { return at <= t1 && (at > t0 || (fromEntry && at >= t0)); };
  if (!s.loop) {
    for (const AnimatorEvent& e : s.events) {
      if (!due(e.time)) continue;
      callEvent(e);
      if (!still(serial)) return;
    }
    return;
  }
  double len = s.length;
  double pass = std::max(0.0, std::floor(t0 / len));
  for (int n = 0; n < kMaxPassesPerFrame && pass * len <= t1; ++n, pass += 1) {
    for (const AnimatorEvent& e : s.events) {
      double at = pass * len + e.time;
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
  Component* c = b.target.get();
  if (!c) return;
  const OpDesc* op = b.op;  // the call may rebind this animator
  op->call(*c, e.arg);
}

void Animator::applyTrack(const AnimatorTrack& t, float clip) {
  TrackBinding& b = trackBindings_[t.slot];
  GameObject* o = b.object.get();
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
      if (b.visual.get()) b.visualPtr->setAnimatedTint({v[0], v[1], v[2], v[3]});
      return;
    case TrackProperty::Visible:
      if (b.visual.get()) b.visualPtr->setAnimatedVisible(v[0] != 0);
      return;
    case TrackProperty::Active:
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
  if (a.slot_ >= 0) return;
  a.slot_ = static_cast<int>(live_.size());
  live_.push_back(&a);
}

void AnimationSystem::remove(Animator& a) {
  if (a.slot_ < 0) return;
  live_[a.slot_] = nullptr;
  a.slot_ = -1;
  ++holes_;
}

void AnimationSystem::compact() {
  if (iterating_ || holes_ == 0) return;
  size_t w = 0;
  for (Animator* a : live_)
    if (a) {
      a->slot_ = static_cast<int>(w);
      live_[w++] = a;
    }
  live_.resize(w);
  holes_ = 0;
}

void AnimationSystem::lateFrame(float dt) {
  compact();
  ++iterating_;
  // Animators switched on during this pass join at the end and start next frame.
  size_t n = live_.size();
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
                      return !World::hasCurrent() || animationControllerExists(World::current().assetRoot(), n);
                    }),
     true);
}  // namespace
}  // namespace rf
