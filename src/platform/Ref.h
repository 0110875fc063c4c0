#pragma once
// Ref<T>: a reference to a scene object or a component that can tell when its
// target is gone. Keep Refs, never raw pointers, in fields that live across
// frames. A Ref reads as null once its target has been destroyed (at the end
// of the frame in which destruction was asked, or after the asked delay).

#include <type_traits>

#include "platform/Handle.h"

namespace rf {

class GameObject;
class Component;

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { reset(target); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) {
    reset(static_cast<T*>(o.get()));
  }

  void reset(T* target = nullptr) { id_ = target ? target->handleId() : HandleId{}; }

  T* get() const {
    void* p = handles().resolve(id_);
    if (!p) return nullptr;
    if constexpr (std::is_same_v<std::remove_cv_t<T>, GameObject>) {
      return static_cast<T*>(p);
    } else {
      return static_cast<T*>(static_cast<Component*>(p));
    }
  }
  // get() and operator bool ask whether the target lives; -> and * expect
  // it to. Built without NDEBUG they check, as Box2D asserts its ids: a null
  // or stale Ref dereferenced stops the program with a message naming its
  // type. With NDEBUG they are get() alone.
  T* operator->() const { return live(); }
  T& operator*() const { return *live(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return id_ == o.id_; }
  bool operator==(const T* p) const { return get() == p; }
  HandleId id() const { return id_; }

 private:
  T* live() const {
    T* p = get();
#ifndef NDEBUG
    if (!p) stopOnDeadRef(id_, __PRETTY_FUNCTION__);
#endif
    return p;
  }

  HandleId id_;
};

}  // namespace rf
