/*
 * Runs a component's enable switch and passes routine and delayed calls to the object's World,
 * which keeps them. It also looks up operations by type and operation name and calls them at once.
 */
#include "platform/Component.h"

#include "platform/TypeInfo.h"
#include "platform/World.h"

namespace rf {

Component::~Component() { handles().release(id_); }

void Component::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // On an inactive object only the flag changes; no hook runs.
  if (!object_->activeInHierarchy()) return;
  World& w = object_->world();
  if (enabled) {
    if (created_ && !activated_) {
      // Set before the hook, so a setEnabled(false) made inside onActivate sees it and runs the
      // matching onDeactivate.
      activated_ = true;
      onActivate();
      if (enabled_ && !activated_) return;
      if (activated_) w.hookEnable(*this);
    }
  } else if (activated_) {
    activated_ = false;
    w.hookDisable(*this);
    onDeactivate();
  }
}

RoutineHandle Component::startRoutine(Routine routine) {
  return object_->world().startRoutine(*this, std::move(routine));
}
void Component::stopRoutine(RoutineHandle h) { object_->world().stopRoutine(h); }
void Component::stopAllRoutines() { object_->world().stopAllRoutines(*this); }
void Component::invoke(std::string_view op, double delay) { object_->world().invoke(*this, op, delay); }
void Component::cancelInvoke() { object_->world().cancelInvokes(*this); }

namespace {
bool callWith(GameObject& target, std::string_view type, std::string_view operation, ArgKind kind,
              const OpArg& arg) {
  const TypeDesc* t = TypeRegistry::instance().find(type);
  if (!t) return false;
  const OpDesc* op = t->op(operation);
  // The argument kind must match exactly: a float call to an int operation returns false and
  // converts nothing.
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
