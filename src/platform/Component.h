#pragma once
// Components: the behaviour attached to scene objects.
//
// The engine calls the hooks at fixed moments (see World.h for the frame order):
//   onCreate        once, the first time the object is active in the hierarchy
//                   (while a scene loads, inside a copy, or inside setActive)
//   onActivate      after creation and at every later switch-on (enabled only)
//   onDeactivate    at every switch-off and before destruction (enabled only)
//   onFrame         every frame, enabled components of active objects
//   onPhysicsStep   every fixed physics step, likewise
//   onBeforeDraw    every frame before drawing, likewise
//   onContact*      trigger contacts of the colliders on this object; these
//                   reach disabled components too
//   onDestroy       once, when the object is removed
// Each concrete component type is described once (fields read from data
// files and copied with templates, operations callable by name) in a static
//   static void describe(rf::TypeBuilder<T>&);
// and registered by its own .cpp with RF_COMPONENT(T) (see Describe.h).

#include <string_view>
#include <typeindex>

#include "platform/Object.h"
#include "platform/Routine.h"

namespace rf {

class Collider;
struct TypeDesc;

class Component {
 public:
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *object_; }
  Transform& transform() const { return object_->transform(); }
  const TypeDesc& type() const { return *type_; }

  bool enabled() const { return enabled_; }
  // Disabling stops frame and physics calls (and runs onDeactivate when the
  // object is active); contacts keep arriving.
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }

  template <class T>
  T* getComponent() const {
    return object_->getComponent<T>();
  }

  // Routines belong to this component. Starting one on an object that is not
  // active does nothing and returns an empty handle.
  RoutineHandle startRoutine(Routine routine);
  void stopRoutine(RoutineHandle handle);
  void stopAllRoutines();
  // Calls the operation registered under that name after `delay` game
  // seconds, unless this component is destroyed first.
  void invoke(std::string_view operation, double delay);
  void cancelInvoke();

  HandleId handleId() const { return id_; }

  virtual void onCreate() {}
  virtual void onActivate() {}
  virtual void onDeactivate() {}
  virtual void onFrame() {}
  virtual void onPhysicsStep() {}
  virtual void onBeforeDraw() {}
  virtual void onContactEnter(Collider& other) {}
  virtual void onContactStay(Collider& other) {}
  virtual void onContactLeave(Collider& other) {}
  virtual void onDestroy() {}

 protected:
  Component() = default;

 private:
  friend class World;
  friend class GameObject;
  friend class RoutineScheduler;
  friend class HookLists;
  GameObject* object_ = nullptr;
  const TypeDesc* type_ = nullptr;
  HandleId id_;
  bool enabled_ = true;
  bool created_ = false;
  bool activated_ = false;  // onActivate ran without a matching onDeactivate
  int hookSlot_[3] = {-1, -1, -1};
  int routineCount_ = 0;
};

// The description of a registered type by its C++ type; aborts with a clear
// message when T was never registered.
const TypeDesc& typeOfIndex(std::type_index t);
template <class T>
const TypeDesc& typeOf() {
  static const TypeDesc& d = typeOfIndex(std::type_index(typeid(T)));
  return d;
}

template <class T>
T& GameObject::addComponent() {
  return static_cast<T&>(addComponent(typeOf<T>()));
}

// Calls the operation `operation` (registered by the type's describe()) of
// the first component of type `type` on `target`, at once. False when the
// type, the component or the operation does not exist. For meetings between
// game folders that must not include each other: a lookup by object name
// followed by a call by operation name.
bool callOperation(GameObject& target, std::string_view type, std::string_view operation);
// The same for an operation that takes a float (a damage, say).
bool callOperation(GameObject& target, std::string_view type, std::string_view operation, float arg);

}  // namespace rf
