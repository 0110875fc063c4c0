#pragma once
// The world: every scene object, activation, the frame loop, time, copies,
// destruction and finding. It keeps its parts in units of their own:
// routines and delayed calls in RoutineScheduler, the find indexes in
// ObjectIndex, the per-hook call lists in HookLists. Scene and template
// files are read above it, by SceneLoader (one of the systems, see Loader
// below), which hands the World finished object trees; the World's loading
// calls forward to it.
//
// One frame (World::frame), in this order. "The systems" are called in the
// order of their one table, SystemOrder (System.h), which names each system
// and the step it works in:
//   1. input is read (Input::beginFrame; the back end fed it before), and a
//      rewarded video that has ended answers
//   2. fixed physics steps of kFixedStep game seconds, as many as the scaled
//      time owes (at most kMaxStepsPerFrame): every onPhysicsStep, then the
//      systems' fixedStep (the physics world steps and delivers contacts)
//   3. every onFrame
//   4. routines and delayed calls whose wait is over, in the order started
//   5. the systems' lateFrame: animation controllers advance, then UI input
//      (the pointer, touches and keys press and release buttons, calling
//      their operations), then the music ducks if the game is paused
//   6. every onBeforeDraw, then the systems' beforeDraw (the draw list is built)
//   7. routines waiting for the end of the frame
//   8. objects whose destruction was asked (or whose delay ran out) go
//   9. the systems' betweenFrames: a requested scene change or activation
// Everything runs on one thread. The logic reaches the world through
// World::current() and the free functions at the end of this header.
// Activation, the indexes and the hook lists are kept up to date by
// GameObject and Component through the World's private calls (those calls
// of theirs are defined in World.cpp, so neither unit includes this one);
// game code sees their effects only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/HookLists.h"
#include "platform/Object.h"
#include "platform/ObjectIndex.h"
#include "platform/Routine.h"
#include "platform/RoutineScheduler.h"
#include "platform/System.h"
#include "platform/Time.h"
#include "platform/TypeInfo.h"

namespace rf {

class World;
class SceneLoader;

// The asynchronous load of a scene: progress rises from 0 to 0.9 while the
// file is read and built, holds at exactly 0.9 while activation is
// forbidden, and the load finishes (progress 1, done) in the frame's scene
// step after activation has been allowed.
class SceneLoad {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool allowActivation = true;
  const std::string& sceneName() const { return scene_; }
  const std::string& error() const { return error_; }

 private:
  friend class SceneLoader;
  std::string scene_;
  float progress_ = 0;
  bool done_ = false;
  int stage_ = 0;
  std::string error_;
  std::vector<GameObject*> roots_;  // built, not yet in the scene
};

// What the World asks of the loader of scene and template files. The one
// implementation is SceneLoader (SceneLoader.h), which every World makes as
// a system; the World's loading calls below forward to it.
class Loader : public System {
 public:
  virtual GameObject* loadTemplate(std::string_view name) = 0;
  virtual bool addTemplate(std::string name, GameObject& root) = 0;
  virtual const std::string& lastError() const = 0;
  virtual void requestScene(std::string name) = 0;
  virtual SceneLoad* loadSceneAsync(std::string name) = 0;
  virtual bool loadSceneNow(std::string name) = 0;
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world the logic talks to: the most recently constructed live one.
  static World& current();
  static bool hasCurrent();

  // ---- objects ----
  // A new object in the scene, active, at the top level or under parent.
  GameObject& createObject(std::string name, GameObject* parent = nullptr);
  // A new object outside the scene (a template root or part of one).
  GameObject& createTemplateObject(std::string name, GameObject* parent = nullptr);
  // Copies a template (or any object) with its whole tree. The copy's root is
  // named name + "(Clone)"; its local placement is the template's, or the
  // given world position and rotation. If it is active in the hierarchy its
  // creation runs inside this call.
  GameObject& instantiate(GameObject& original, GameObject* parent = nullptr);
  GameObject& instantiate(GameObject& original, Vec3 position, float rotation, GameObject* parent = nullptr);
  // Copies a tree keeping its names, for building templates out of others
  // (the loader's template instances): outside the scene without parent or
  // under a template; under a scene object it is created like a copy.
  GameObject& copyTemplate(GameObject& original, GameObject* parent = nullptr);
  // Looks up ahead what copies of original's tree need from the find
  // indexes (the lists of its names and tags), so that the first copy costs
  // what the later ones do; the resource store does it for every template
  // it stores. Any time; never needed for correctness.
  void prepareCopies(const GameObject& original);
  // Destruction happens at the end of this frame, or after delay game seconds.
  void destroy(GameObject& object, double delay = 0);
  // Destroys at once (for tests, loaders and shutdown; never from inside a hook).
  void destroyImmediate(GameObject& object);
  void setKeepOnSceneLoad(GameObject& object);

  // ---- finding (active objects of the scene and the kept ones, see ObjectIndex) ----
  GameObject* findObject(std::string_view name) const { return index_.findObject(name); }
  // Fills out with every active object carrying tag; out is cleared first.
  void findObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    index_.findObjectsWithTag(tag, out);
  }
  GameObject* findObjectWithTag(std::string_view tag) const { return index_.findObjectWithTag(tag); }
  // Every active object named so, carrying tag, or every live component of
  // the type (or of a type derived from it) on an active object, without a
  // copy: valid until the scene next changes (see ObjectIndex), so walk the
  // list without activating, deactivating, renaming or retagging anything.
  const std::vector<GameObject*>& objectsNamed(std::string_view name) const {
    return index_.objectsNamed(name);
  }
  const std::vector<GameObject*>& objectsWithTag(std::string_view tag) const {
    return index_.objectsWithTag(tag);
  }
  const std::vector<Component*>& componentsOf(const TypeDesc& type) const {
    return index_.componentsOf(type);
  }
  // First live component of the type (or a type derived from it) on an
  // active object.
  Component* findComponent(const TypeDesc& type) const { return index_.findComponent(type); }
  template <class T>
  T* findComponent() const {
    return static_cast<T*>(findComponent(typeOf<T>()));
  }
  const std::vector<GameObject*>& roots() const { return roots_; }
  size_t liveObjectCount() const { return liveObjects_; }
  // Objects made since this World began (scene loads, copies, templates):
  // benchmarks tell frames that copy templates from the others with it.
  uint64_t objectsMade() const { return objectsMade_; }
  // Components whose creation step ran since this World began (creation
  // happens at an object's first activation).
  uint64_t creations() const { return creations_; }

  // ---- time ----
  Time& time() { return time_; }
  const Time& time() const { return time_; }

  // Runs one frame of realDt seconds (see the order above).
  void frame(double realDt);

  // ---- routines (see RoutineScheduler) ----
  RoutineHandle startRoutine(Component& owner, Routine routine) {
    return routines_.start(owner, std::move(routine));
  }
  void stopRoutine(RoutineHandle handle) { routines_.stop(handle); }
  void stopAllRoutines(Component& owner) { routines_.stopAll(owner); }
  bool isRoutineRunning(RoutineHandle handle) const { return routines_.isRunning(handle); }
  size_t routineCount() const { return routines_.count(); }
  void invoke(Component& owner, std::string_view operation, double delay) {
    routines_.invoke(owner, operation, delay);
  }
  void cancelInvokes(Component& owner) { routines_.cancelInvokes(owner); }

  // ---- templates (the loader's resource store) ----
  // Directory with scenes/, resources/, templates/, animations/, art/, sound/.
  void setAssetRoot(std::string dir) { assetRoot_ = std::move(dir); }
  const std::string& assetRoot() const { return assetRoot_; }
  // A template of assets/resources (or assets/templates) by name, loaded
  // once and kept. Null if there is none; the error is in lastError().
  GameObject* loadTemplate(std::string_view name) { return loader().loadTemplate(name); }
  // Registers a template built in code (tests) under a name. Only an object
  // outside the scene (createTemplateObject) is taken: false, with
  // lastError() set, for an object of the scene.
  bool addTemplate(std::string name, GameObject& root) { return loader().addTemplate(std::move(name), root); }
  // The error of the last template or scene load that failed.
  const std::string& lastError() const { return loader().lastError(); }

  // ---- scenes ----
  const std::string& sceneName() const { return sceneName_; }
  // Replaces the scene at the end of this frame.
  void requestScene(std::string name) { loader().requestScene(std::move(name)); }
  // Starts an asynchronous load; the pointer lives until the next load.
  SceneLoad* loadSceneAsync(std::string name) { return loader().loadSceneAsync(std::move(name)); }
  // Loads a scene now (program start, tests; never from inside a hook: use
  // requestScene). False with lastError() set on broken data.
  bool loadSceneNow(std::string name) { return loader().loadSceneNow(std::move(name)); }
  // Removes every scene object not kept across loads, at once.
  void clearScene();
  // Hooks for the program: called after every scene change, e.g. to save.
  std::function<void(const std::string&)> onSceneChanged;

  // ---- systems ----
  template <class S>
  S* system() const {
    for (auto& s : systems_)
      if (auto* p = dynamic_cast<S*>(s.get())) return p;
    return nullptr;
  }

  // A request to hand unused memory back to the system now.
  void reclaimMemory();
  int reclaimRequests() const { return reclaimRequests_; }

 private:
  // GameObject and Component keep activation, indexes and hook lists up to
  // date through the calls below; the loader hands over scenes.
  friend class GameObject;
  friend class Component;
  friend class SceneLoader;
  Loader& loader() const;
  GameObject& newObject(std::string name, GameObject* parent, bool inScene);
  GameObject& copyTree(GameObject& original, GameObject* parent, bool inScene);
  void indexObject(GameObject& o);
  void unindexObject(GameObject& o);
  void hookEnable(Component& c);
  void hookDisable(Component& c);
  void activateTree(GameObject& root);
  void deactivateTree(GameObject& root);
  void activateComponent(Component& c);
  void notifyRenamed(GameObject& o, const std::string& oldName);
  void notifyRetagged(GameObject& o, const std::string& oldTag);
  // Makes the built roots (template roots until now) the scene called name,
  // replacing the objects not kept across loads, and activates them.
  void adoptScene(const std::string& name, const std::vector<GameObject*>& built);

  void runDestruction();
  void removeObject(GameObject& o);
  // Marks a tree as in the scene or out of it (counting it in the indexes
  // and hook lists when it comes in); answers the number of objects.
  size_t setInSceneTree(GameObject& o, bool inScene);
  // Room in the indexes and hook lists for an object of the scene that was
  // just made, so that switching it on and off allocates nothing; and in the
  // switch-on/off and destruction lists for a tree of count objects.
  void makeRoom(GameObject& o);
  void makeTreeRoom(size_t count);
  // makeRoom for every object of the copy just made, if it is in the scene.
  void makeCopyRoom(GameObject& root);
  void updateHierarchy(GameObject& o, bool parentActive, std::vector<GameObject*>* turnedOn,
                       std::vector<GameObject*>* turnedOff);

  Time time_;
  double physicsDebt_ = 0;
  std::vector<GameObject*> roots_;
  std::vector<GameObject*> templateRoots_;
  size_t liveObjects_ = 0;
  uint64_t objectsMade_ = 0;
  uint64_t creations_ = 0;
  std::vector<std::unique_ptr<System>> systems_;
  Loader* loader_ = nullptr;
  RoutineScheduler routines_{time_};

  HookLists hooks_;
  ObjectIndex index_;

  struct PendingDestroy {
    HandleId object;
    double at;
  };
  std::vector<PendingDestroy> destroyQueue_;
  std::vector<HandleId> destroyDue_;  // runDestruction's list, kept between frames
  // copyTree's pairs of (template object, copy), kept between copies.
  std::vector<std::pair<GameObject*, GameObject*>> copyObjects_;
  std::vector<std::pair<GameObject*, GameObject*>> copySortedObjects_;
  std::vector<std::pair<Component*, Component*>> copySortedComponents_;

  std::string assetRoot_;
  std::string sceneName_;
  int reclaimRequests_ = 0;
  World* previous_ = nullptr;
};

// ---- the logic's short forms, all on World::current() ----
inline World& world() { return World::current(); }
inline GameObject* findObject(std::string_view name) { return world().findObject(name); }
inline void destroy(GameObject& o, double delay = 0) { world().destroy(o, delay); }
inline GameObject& instantiate(GameObject& t, Vec3 p, float rot, GameObject* parent = nullptr) {
  return world().instantiate(t, p, rot, parent);
}
inline GameObject& instantiate(GameObject& t, GameObject* parent = nullptr) {
  return world().instantiate(t, parent);
}
template <class T>
T* findComponent() {
  return world().findComponent<T>();
}
inline const Time& gameTime() { return world().time(); }
inline float deltaTime() { return static_cast<float>(world().time().deltaTime); }
inline float timeScale() { return static_cast<float>(world().time().timeScale); }
inline void setTimeScale(double s) { world().time().timeScale = s; }

}  // namespace rf
