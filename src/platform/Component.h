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
// setEnabled and the routine calls are defined in World.cpp, beside the hook
// lists and the scheduler they drive.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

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

// componentAs<T>: dynamic_cast<T*>(component) without a cast per call. What
// the cast answers depends only on T and on the component's dynamic C++ type
// (the object's layout is fixed by its type), so the answer, the offset from
// the Component to the T or none, is kept per T in a small table keyed by the
// address of the dynamic type's std::type_info. A type seen under two
// type_info addresses (a copy in a shared library) only takes two slots;
// when the table is full the cast is made every time. The one case the offset
// of a type could change is a virtual base seen while an object is being
// constructed or destroyed; components are asked for neither then, and no
// component type has virtual bases. Logic thread only, like the handle table.
namespace detail {
struct CastSlot {
  const std::type_info* type;  // null: a free slot
  std::ptrdiff_t offset;       // from the Component to the T, or kNoCast
};
inline constexpr std::ptrdiff_t kNoCast = PTRDIFF_MIN;
inline constexpr size_t kCastSlots = 128;  // a power of two; far more than the types asked for one T
template <class T>
inline CastSlot gCastSlots[kCastSlots]{};
inline size_t castSlotOf(const std::type_info* type) {
  const auto a = reinterpret_cast<uintptr_t>(type);
  return static_cast<size_t>((a >> 3) ^ (a >> 10)) & (kCastSlots - 1);
}
}  // namespace detail

template <class T>
T* componentAs(Component* c) {
  if constexpr (std::is_base_of_v<T, Component>) {
    return c;
  } else {
    const std::type_info* type = &typeid(*c);
    size_t i = detail::castSlotOf(type);
    for (size_t n = 0; n < detail::kCastSlots; ++n, i = (i + 1) & (detail::kCastSlots - 1)) {
      detail::CastSlot& s = detail::gCastSlots<T>[i];
      if (s.type == type)
        return s.offset == detail::kNoCast ? nullptr
                                           : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + s.offset);
      if (!s.type) {
        T* t = dynamic_cast<T*>(c);
        s.offset = t ? reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c) : detail::kNoCast;
        s.type = type;
        return t;
      }
    }
    return dynamic_cast<T*>(c);
  }
}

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
// type, the component or the operation does not exist. For calls that data
// names (scripts, tools); code that may include the type calls it directly.
bool callOperation(GameObject& target, std::string_view type, std::string_view operation);
// The same for an operation that takes a float (a damage, say).
bool callOperation(GameObject& target, std::string_view type, std::string_view operation, float arg);

}  // namespace rf
