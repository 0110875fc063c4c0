/*
 * Finds components and their operations at run time through the type registry. A call by name
 * resolves the type, then the operation, then the component on the target, and stops with false at
 * the first one that fails.
 */
#include "platform/Component.h"

#include <cstdio>
#include <cstdlib>

#include "platform/TypeInfo.h"

namespace rf {

Component::~Component() { handles().release(id_); }

const TypeDesc& typeOfIndex(std::type_index t) {
  const TypeDesc* d = TypeRegistry::instance().find(t);
  if (!d) {
    std::fprintf(stderr, "runfire: component type %s is not registered (RF_COMPONENT missing)\n", t.name());
    std::abort();
  }
  return *d;
}

Component* GameObject::getComponent(const TypeDesc& type) const {
  // isA also accepts derived types, so asking for Collider can return a BoxCollider. The first
  // match in list order wins.
  for (auto& c : components_)
    if (c->type().isA(type)) return c.get();
  return nullptr;
}

namespace {
bool callWith(GameObject& target, std::string_view type, std::string_view operation, ArgKind kind,
              const OpArg& arg) {
  const TypeDesc* t = TypeRegistry::instance().find(type);
  if (!t) return false;
  const OpDesc* op = t->op(operation);
  // The kind must match exactly: a float call does not reach an operation declared with an int.
  if (!op || op->arg != kind) return false;
  Component* c = target.getComponent(*t);
  if (!c) return false;
  op->call(*c, arg);
  return true;
}
}  // namespace

bool callOperation(GameObject& target, std::string_view type, std::string_view operation) {
  return callWith(target, type, operation, ArgKind::None, OpArg{});
}

bool callOperation(GameObject& target, std::string_view type, std::string_view operation, float arg) {
  return callWith(target, type, operation, ArgKind::Float, OpArg{arg});
}

}  // namespace rf
