#pragma once
// Runtime descriptions of component types: the fields that scene data sets
// (and that copies of templates receive), and the operations that data can
// call by name (UI buttons, animation events, delayed calls, scripts). The
// loader, the copier, the script player and any inspector walk these.

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

namespace rf {

class Component;
class GameObject;

// Names that data files refer to and that must exist.
enum class NameKind { Clip, Picture, Controller, Font };

// What a field loader needs from the file being loaded. Errors reported here
// get the file, the object path and the field name added by the loader.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // An object of the file being loaded by path ("Canvas/Life"), or null.
  virtual GameObject* resolveObject(std::string_view path) = 0;
  // A template by name (the resource store), or null.
  virtual GameObject* resolveTemplate(std::string_view name) = 0;
  virtual bool hasName(NameKind kind, std::string_view name) = 0;
  virtual void error(std::string message) = 0;
};

// Maps objects and components of a template to those of its copy. Targets
// outside the copied tree map to themselves.
class CopyContext {
 public:
  virtual ~CopyContext() = default;
  virtual GameObject* map(GameObject* source) const = 0;
  virtual Component* map(Component* source) const = 0;
};

struct FieldDesc {
  std::string name;
  std::string typeName;  // for messages: "float", "Ref<Sprite>", "list of int" ...
  std::function<void(Component&, const nlohmann::json&, LoadContext&)> load;
  std::function<void(Component& to, const Component& from, const CopyContext&)> copy;
};

enum class ArgKind { None, Int, Float, String, Bool };
using OpArg = std::variant<std::monostate, int, float, std::string, bool>;

const char* argKindName(ArgKind kind);
// What an argument holds, worded as argKindName words a kind ("an int";
// "no argument" for std::monostate).
const char* argName(const OpArg& arg);
// Whether an operation taking `kind` can be called with `arg`: an int also
// suits a float; no argument suits every operation (it gets its default).
bool argFits(ArgKind kind, const OpArg& arg);
// Converts text (from a script or a data file) to the argument an operation
// takes; false if it does not parse.
bool parseOpArg(ArgKind kind, std::string_view text, OpArg& out);

struct OpDesc {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const OpArg&)> call;
};

enum HookBits : unsigned {
  kHookFrame = 1u << 0,
  kHookPhysics = 1u << 1,
  kHookBeforeDraw = 1u << 2,
  kHookContact = 1u << 3,  // any of onContactEnter, onContactStay, onContactLeave
  kHookContactEnter = 1u << 4,
  kHookContactStay = 1u << 5,
  kHookContactLeave = 1u << 6,
};

struct TypeDesc {
  std::string name;
  uint32_t id = 0;  // dense, from 1
  std::type_index cppType = typeid(void);
  std::type_index baseType = typeid(void);             // the described base, or void
  mutable const TypeDesc* base = nullptr;              // resolved on first use
  std::function<std::unique_ptr<Component>()> create;  // empty for abstract bases
  unsigned hooks = 0;
  std::vector<FieldDesc> fields;
  std::vector<OpDesc> ops;

  const FieldDesc* field(std::string_view n) const;
  // Looks in this type and then its bases.
  const OpDesc* op(std::string_view n) const;
  const TypeDesc* baseDesc() const;
  bool isA(const TypeDesc& other) const;
};

class TypeRegistry {
 public:
  static TypeRegistry& instance();
  void add(std::unique_ptr<TypeDesc> desc);
  const TypeDesc* find(std::string_view name) const;
  const TypeDesc* find(std::type_index t) const;
  const std::vector<std::unique_ptr<TypeDesc>>& all() const { return types_; }

 private:
  std::vector<std::unique_ptr<TypeDesc>> types_;
};

}  // namespace rf
