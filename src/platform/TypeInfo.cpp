/*
 * Checks and converts the arguments of operations called by name, and keeps the descriptions of
 * component types in one process-wide registry. A description reaches its base through baseDesc,
 * which asks the registry; field, op and isA climb that chain from the type itself upwards.
 * Registry lookups are linear searches that give null for a type not registered.
 */
#include "platform/TypeInfo.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace rf {

const char* argKindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::None:
      return "no argument";
    case ArgKind::Int:
      return "an int";
    case ArgKind::Float:
      return "a float";
    case ArgKind::String:
      return "a string";
    case ArgKind::Bool:
      return "a bool";
  }
  return "?";
}

const char* argName(const OpArg& a) {
  if (std::holds_alternative<int>(a)) return "an int";
  if (std::holds_alternative<float>(a)) return "a float";
  if (std::holds_alternative<std::string>(a)) return "a string";
  if (std::holds_alternative<bool>(a)) return "a bool";
  return "no argument";
}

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

// The whole text must parse: "12" gives the int 12, while "12x" stops at the x and is refused. A
// Bool, Int or Float that fails leaves out untouched.
bool parseOpArg(ArgKind kind, std::string_view text, OpArg& out) {
  switch (kind) {
    case ArgKind::None:
      out = std::monostate{};
      return text.empty();
    case ArgKind::String:
      out = std::string(text);
      return true;
    case ArgKind::Bool:
      if (text == "true" || text == "1")
        out = true;
      else if (text == "false" || text == "0")
        out = false;
      else
        return false;
      return true;
    case ArgKind::Int: {
      int v = 0;
      auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
      if (ec != std::errc() || p != text.data() + text.size() || text.empty()) return false;
      out = v;
      return true;
    }
    case ArgKind::Float: {
      // strtof needs a terminating zero, which a string_view does not promise, hence the copy.
      std::string s(text);
      char* end = nullptr;
      float v = std::strtof(s.c_str(), &end);
      if (s.empty() || end != s.c_str() + s.size()) return false;
      out = v;
      return true;
    }
  }
  return false;
}

const TypeDesc* TypeDesc::baseDesc() const {
  // A base may be registered after its derived type, so it is looked up on use; until it is found,
  // base stays null and the next call looks again.
  if (!base && baseType != std::type_index(typeid(void))) base = TypeRegistry::instance().find(baseType);
  return base;
}

// The search starts at the derived type, so its field hides one of the same name in a base.
const FieldDesc* TypeDesc::field(std::string_view n) const {
  for (const TypeDesc* t = this; t; t = t->baseDesc())
    for (auto& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

const OpDesc* TypeDesc::op(std::string_view n) const {
  for (const TypeDesc* t = this; t; t = t->baseDesc())
    for (auto& o : t->ops)
      if (o.name == n) return &o;
  return nullptr;
}

bool TypeDesc::isA(const TypeDesc& other) const {
  for (const TypeDesc* t = this; t; t = t->baseDesc())
    if (t == &other) return true;
  return false;
}

TypeRegistry& TypeRegistry::instance() {
  // Built at the first call, so registrations that run as static initializers of other files can
  // come in any order.
  static TypeRegistry r;
  return r;
}

void TypeRegistry::add(std::unique_ptr<TypeDesc> desc) {
  if (find(desc->name)) {
    std::fprintf(stderr, "runfire: component type '%s' registered twice\n", desc->name.c_str());
    std::abort();
  }
  // Taken before the push: the first type gets 1, and 0 stays the mark of a description not added.
  desc->id = static_cast<uint32_t>(types_.size() + 1);
  types_.push_back(std::move(desc));
}

const TypeDesc* TypeRegistry::find(std::string_view name) const {
  for (auto& t : types_)
    if (t->name == name) return t.get();
  return nullptr;
}

const TypeDesc* TypeRegistry::find(std::type_index ti) const {
  for (auto& t : types_)
    if (t->cppType == ti) return t.get();
  return nullptr;
}

}  // namespace rf
