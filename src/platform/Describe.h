#pragma once
// Describing and registering component types. Include this in the .cpp of a
// component (not in headers: it brings in the JSON library):
//
//   RF_COMPONENT(Coin)
//   void Coin::describe(rf::TypeBuilder<Coin>& d) {
//     d.field("valor", &Coin::valor);
//     d.op("Pegar", &Coin::Pegar);
//   }
//
// Field types understood by data files: bool, int, float, double,
// std::string, Vec2 ([x, y]), Vec3 ([x, y, z]; two numbers leave z at 0),
// Color ([r, g, b, a] or "#rrggbb[aa]"), Ref<GameObject> ("path" to an
// object of the same file, or {"template": "Name"}), Ref<T> of a component
// type (the path of the object carrying it), ClipName / PictureName (names
// checked against the clip and picture catalogues), enums (with a table of
// names), and std::vector / std::array of any of these. Numbers are checked
// by the shared JSON reader (JsonReader.h): an int field refuses a number its
// type cannot hold, a float field one beyond a float.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "platform/Component.h"
#include "platform/JsonReader.h"
#include "platform/Names.h"
#include "platform/TypeInfo.h"

namespace rf {

template <class M, class = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
  static std::string name() { return "bool"; }
  static void load(bool& v, const nlohmann::json& j, LoadContext& ctx) {
    if (std::string why = boolProblem(j, v); !why.empty()) ctx.error(why);
  }
  static void copy(bool& to, const bool& from, const CopyContext&) { to = from; }
};

template <class M>
struct FieldCodec<M, std::enable_if_t<std::is_integral_v<M> && !std::is_same_v<M, bool>>> {
  static std::string name() { return "int"; }
  static void load(M& v, const nlohmann::json& j, LoadContext& ctx) {
    long long i = 0;
    std::string why =
        integerProblem(j, static_cast<long long>(std::numeric_limits<M>::min()),
                       static_cast<long long>(std::min<unsigned long long>(
                           std::numeric_limits<M>::max(), std::numeric_limits<long long>::max())),
                       i);
    if (!why.empty()) return ctx.error(why);
    v = static_cast<M>(i);
  }
  static void copy(M& to, const M& from, const CopyContext&) { to = from; }
};

template <class M>
struct FieldCodec<M, std::enable_if_t<std::is_floating_point_v<M>>> {
  static std::string name() { return "float"; }
  static void load(M& v, const nlohmann::json& j, LoadContext& ctx) {
    double d = 0;
    std::string why = numberProblem(j, -static_cast<double>(std::numeric_limits<M>::max()),
                                    static_cast<double>(std::numeric_limits<M>::max()), d);
    if (!why.empty()) return ctx.error(why);
    v = static_cast<M>(d);
  }
  static void copy(M& to, const M& from, const CopyContext&) { to = from; }
};

template <>
struct FieldCodec<std::string> {
  static std::string name() { return "string"; }
  static void load(std::string& v, const nlohmann::json& j, LoadContext& ctx) {
    if (std::string why = stringProblem(j, v); !why.empty()) ctx.error(why);
  }
  static void copy(std::string& to, const std::string& from, const CopyContext&) { to = from; }
};

// Reads n numbers from an array of length min..n.
bool loadFloats(const nlohmann::json& j, float* out, int min, int n, LoadContext& ctx, const char* what);

template <>
struct FieldCodec<Vec2> {
  static std::string name() { return "Vec2"; }
  static void load(Vec2& v, const nlohmann::json& j, LoadContext& ctx) {
    float f[2] = {v.x, v.y};
    if (loadFloats(j, f, 2, 2, ctx, "[x, y]")) v = {f[0], f[1]};
  }
  static void copy(Vec2& to, const Vec2& from, const CopyContext&) { to = from; }
};

template <>
struct FieldCodec<Vec3> {
  static std::string name() { return "Vec3"; }
  static void load(Vec3& v, const nlohmann::json& j, LoadContext& ctx) {
    float f[3] = {v.x, v.y, v.z};
    if (loadFloats(j, f, 2, 3, ctx, "[x, y, z]")) v = {f[0], f[1], f[2]};
  }
  static void copy(Vec3& to, const Vec3& from, const CopyContext&) { to = from; }
};

bool loadColor(const nlohmann::json& j, Color& out, LoadContext& ctx);

template <>
struct FieldCodec<Color> {
  static std::string name() { return "Color"; }
  static void load(Color& v, const nlohmann::json& j, LoadContext& ctx) { loadColor(j, v, ctx); }
  static void copy(Color& to, const Color& from, const CopyContext&) { to = from; }
};

template <NameKind K>
struct FieldCodec<CheckedName<K>> {
  static std::string name() { return nameKindLabel(K); }
  static void load(CheckedName<K>& v, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_string())
      return ctx.error(std::string("expected a ") + nameKindLabel(K) + " name, got " + j.type_name());
    std::string s = j.get<std::string>();
    if (!s.empty() && !ctx.hasName(K, s))
      return ctx.error(std::string("unknown ") + nameKindLabel(K) + " '" + s + "'");
    v.value = std::move(s);
  }
  static void copy(CheckedName<K>& to, const CheckedName<K>& from, const CopyContext&) { to = from; }
};

GameObject* loadObjectRef(const nlohmann::json& j, LoadContext& ctx);

// The argument of an operation call written in a data file: a bool, an int
// (that an int holds), another number (that a float holds) or a string.
// Why it is none of these, or "" (and out is set).
std::string opArgProblem(const nlohmann::json& j, OpArg& out);

template <>
struct FieldCodec<Ref<GameObject>> {
  static std::string name() { return "object"; }
  static void load(Ref<GameObject>& v, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_null()) return v.reset();
    if (GameObject* o = loadObjectRef(j, ctx)) v = o;
  }
  static void copy(Ref<GameObject>& to, const Ref<GameObject>& from, const CopyContext& c) {
    to = from.get() ? c.map(from.get()) : nullptr;
  }
};

template <class C>
struct FieldCodec<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
  static std::string name() { return "component reference"; }
  static void load(Ref<C>& v, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_null()) return v.reset();
    GameObject* o = loadObjectRef(j, ctx);
    if (!o) return;
    C* c = o->getComponent<C>();
    if (!c) return ctx.error("object '" + o->path() + "' has no " + typeOf<C>().name);
    v = c;
  }
  static void copy(Ref<C>& to, const Ref<C>& from, const CopyContext& c) {
    to = from.get() ? static_cast<C*>(c.map(static_cast<Component*>(from.get()))) : nullptr;
  }
};

template <class M>
struct FieldCodec<std::vector<M>> {
  static std::string name() { return "list of " + FieldCodec<M>::name(); }
  static void load(std::vector<M>& v, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_array()) return ctx.error(std::string("expected an array, got ") + j.type_name());
    v.clear();
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) FieldCodec<M>::load(v[i], j[i], ctx);
  }
  static void copy(std::vector<M>& to, const std::vector<M>& from, const CopyContext& c) {
    to.resize(from.size());
    for (size_t i = 0; i < from.size(); ++i) FieldCodec<M>::copy(to[i], from[i], c);
  }
};

template <class M, size_t N>
struct FieldCodec<std::array<M, N>> {
  static std::string name() { return "array of " + std::to_string(N) + " " + FieldCodec<M>::name(); }
  static void load(std::array<M, N>& v, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_array() || j.size() > N)
      return ctx.error("expected an array of at most " + std::to_string(N) + " values");
    for (size_t i = 0; i < j.size(); ++i) FieldCodec<M>::load(v[i], j[i], ctx);
  }
  static void copy(std::array<M, N>& to, const std::array<M, N>& from, const CopyContext& c) {
    for (size_t i = 0; i < N; ++i) FieldCodec<M>::copy(to[i], from[i], c);
  }
};

// The farthest a data file may place anything from the origin and the
// largest size, scale or offset it may give, in world units (or as a factor):
// far beyond any level, and near enough that the physics keeps its precision.
constexpr double kMaxWorldExtent = 1e6;

// Why a number (or every part of a vector) is outside lo..hi, or "".
inline std::string rangeProblem(double v, double lo, double hi) {
  if (v >= lo && v <= hi) return {};
  return formatNumber(v) + " is out of range (" + formatNumber(lo) + " to " + formatNumber(hi) + ")";
}
inline std::string rangeProblem(Vec2 v, double lo, double hi) {
  std::string why = rangeProblem(v.x, lo, hi);
  return why.empty() ? rangeProblem(v.y, lo, hi) : why;
}
inline std::string rangeProblem(Vec3 v, double lo, double hi) {
  std::string why = rangeProblem(Vec2{v.x, v.y}, lo, hi);
  return why.empty() ? rangeProblem(v.z, lo, hi) : why;
}

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeDesc& d) : d_(d) {}

  template <class C, class M>
  TypeBuilder& field(const char* name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    FieldDesc f;
    f.name = name;
    f.typeName = FieldCodec<M>::name();
    f.load = [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
      FieldCodec<M>::load(static_cast<T&>(c).*member, j, ctx);
    };
    f.copy = [member](Component& to, const Component& from, const CopyContext& cc) {
      FieldCodec<M>::copy(static_cast<T&>(to).*member, static_cast<const T&>(from).*member, cc);
    };
    d_.fields.push_back(std::move(f));
    return *this;
  }

  // A number field (int or float, or Vec2 / Vec3 with every part checked)
  // that data may set only within lo..hi: a value outside is refused with the
  // range and the field keeps what it had.
  template <class C, class M>
  TypeBuilder& field(const char* name, M C::*member, double lo, double hi) {
    field(name, member);
    FieldDesc& f = d_.fields.back();
    f.load = [member, lo, hi](Component& c, const nlohmann::json& j, LoadContext& ctx) {
      M value = static_cast<T&>(c).*member;
      FieldCodec<M>::load(value, j, ctx);
      if (std::string why = rangeProblem(value, lo, hi); !why.empty()) return ctx.error(why);
      static_cast<T&>(c).*member = value;
    };
    return *this;
  }

  // An enum field written in data as one of the given names.
  template <class C, class E>
  TypeBuilder& enumField(const char* name, E C::*member, std::vector<std::pair<const char*, E>> names) {
    FieldDesc f;
    f.name = name;
    f.typeName = "one of";
    for (auto& [n, _] : names) f.typeName += std::string(" '") + n + "'";
    f.load = [member, names](Component& c, const nlohmann::json& j, LoadContext& ctx) {
      if (j.is_string())
        for (auto& [n, e] : names)
          if (j.get<std::string>() == n) {
            static_cast<T&>(c).*member = e;
            return;
          }
      std::string list;
      for (auto& [n, _] : names) list += std::string(list.empty() ? "" : ", ") + n;
      ctx.error("expected one of " + list + ", got " + j.dump());
    };
    f.copy = [member](Component& to, const Component& from, const CopyContext&) {
      static_cast<T&>(to).*member = static_cast<const T&>(from).*member;
    };
    d_.fields.push_back(std::move(f));
    return *this;
  }

  template <class C, class R, class... A>
  TypeBuilder& op(const char* name, R (C::*fn)(A...)) {
    static_assert(sizeof...(A) <= 1, "operations take at most one argument");
    OpDesc o;
    o.name = name;
    if constexpr (sizeof...(A) == 0) {
      o.arg = ArgKind::None;
      o.call = [fn](Component& c, const OpArg&) {
        if constexpr (std::is_void_v<R>)
          (static_cast<T&>(c).*fn)();
        else
          finish(c, (static_cast<T&>(c).*fn)());
      };
    } else {
      using Arg = std::remove_cvref_t<std::tuple_element_t<0, std::tuple<A...>>>;
      if constexpr (std::is_same_v<Arg, bool>)
        o.arg = ArgKind::Bool;
      else if constexpr (std::is_integral_v<Arg>)
        o.arg = ArgKind::Int;
      else if constexpr (std::is_floating_point_v<Arg>)
        o.arg = ArgKind::Float;
      else {
        static_assert(std::is_same_v<Arg, std::string>, "argument must be int, float, bool or string");
        o.arg = ArgKind::String;
      }
      o.call = [fn](Component& c, const OpArg& a) {
        Arg v{};
        if constexpr (std::is_same_v<Arg, bool>) {
          if (auto* p = std::get_if<bool>(&a)) v = *p;
        } else if constexpr (std::is_integral_v<Arg>) {
          if (auto* p = std::get_if<int>(&a)) v = static_cast<Arg>(*p);
        } else if constexpr (std::is_floating_point_v<Arg>) {
          if (auto* p = std::get_if<float>(&a))
            v = *p;
          else if (auto* q = std::get_if<int>(&a))
            v = static_cast<Arg>(*q);
        } else {
          if (auto* p = std::get_if<std::string>(&a)) v = *p;
        }
        if constexpr (std::is_void_v<R>)
          (static_cast<T&>(c).*fn)(v);
        else
          finish(c, (static_cast<T&>(c).*fn)(v));
      };
    }
    d_.ops.push_back(std::move(o));
    return *this;
  }

  // Declares the registered base type whose fields and operations this type
  // also has; the loader and the copier walk the base's description too.
  template <class B>
  TypeBuilder& base() {
    static_assert(std::is_base_of_v<B, T>);
    d_.baseType = std::type_index(typeid(B));
    return *this;
  }

 private:
  static void finish(Component&, std::monostate) {}
  template <class R>
  static void finish(Component& c, R&& r) {
    if constexpr (std::is_same_v<std::remove_cvref_t<R>, Routine>) c.startRoutine(std::move(r));
  }
  TypeDesc& d_;
};

template <class T>
unsigned hookBitsOf() {
  unsigned bits = 0;
  if constexpr (!std::is_same_v<decltype(&T::onFrame), void (Component::*)()>) bits |= kHookFrame;
  if constexpr (!std::is_same_v<decltype(&T::onPhysicsStep), void (Component::*)()>) bits |= kHookPhysics;
  if constexpr (!std::is_same_v<decltype(&T::onBeforeDraw), void (Component::*)()>) bits |= kHookBeforeDraw;
  using ContactHook = void (Component::*)(Collider&);
  if constexpr (!std::is_same_v<decltype(&T::onContactEnter), ContactHook>) bits |= kHookContactEnter;
  if constexpr (!std::is_same_v<decltype(&T::onContactStay), ContactHook>) bits |= kHookContactStay;
  if constexpr (!std::is_same_v<decltype(&T::onContactLeave), ContactHook>) bits |= kHookContactLeave;
  if (bits & (kHookContactEnter | kHookContactStay | kHookContactLeave)) bits |= kHookContact;
  return bits;
}

template <class T>
bool registerComponent(const char* name, bool abstract = false) {
  auto d = std::make_unique<TypeDesc>();
  d->name = name;
  d->cppType = std::type_index(typeid(T));
  if constexpr (!std::is_abstract_v<T>) {
    if (!abstract) d->create = [] { return std::unique_ptr<Component>(new T()); };
  }
  d->hooks = hookBitsOf<T>();
  TypeBuilder<T> b(*d);
  T::describe(b);
  TypeRegistry::instance().add(std::move(d));
  return true;
}

}  // namespace rf

// Registers a component type under its C++ name. Use once, in the type's .cpp,
// at namespace scope. The type must have a public default constructor (or
// befriend rf::registerComponent) and a static describe(TypeBuilder<T>&).
#define RF_COMPONENT(T) static const bool rf_registered_##T = ::rf::registerComponent<T>(#T);
#define RF_ABSTRACT_COMPONENT(T) static const bool rf_registered_##T = ::rf::registerComponent<T>(#T, true);
