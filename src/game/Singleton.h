#pragma once
// Singleton<T>: keeps exactly one live component of type T across scene
// loads. The first T to be created marks its object to survive scene loads
// and becomes `instance`; a T that arrives later with another scene destroys
// its own object and leaves the first one in charge. Put such a component on
// a top-level object of its own: surviving and self-destruction both act on
// the whole object.
//
// T derives from Singleton<T>. The base's creation step calls
// SingletonStart(); a T that needs its own creation step overrides onCreate
// and calls SingletonStart() first.

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/World.h"

template <class T>
class Singleton : public rf::Component {
 public:
  // The live instance, or none. One per type T, for the whole process.
  static inline rf::Ref<T> instance;

  // The live instance; when there is none (or it has been destroyed), the
  // first live T of the loaded scenes, which becomes the instance. Null if
  // there is none.
  static T* getInstance() {
    if (!instance) instance = rf::findComponent<T>();
    return instance.get();
  }

  // False when another instance already lives on another object: this
  // component's object is then destroyed. Otherwise this object survives
  // scene loads from now on and true is returned.
  bool SingletonStart() {
    if (instance && &instance->gameObject() != &gameObject()) {
      rf::destroy(gameObject());
      return false;
    }
    rf::world().setKeepOnSceneLoad(gameObject());
    if (!instance) instance = rf::findComponent<T>();
    return true;
  }

  void onCreate() override { SingletonStart(); }

 protected:
  Singleton() = default;
};
