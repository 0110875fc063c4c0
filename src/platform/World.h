#pragma once
// The world: every scene object, the frame loop, time, routines, copies,
// destruction, finding, templates and scene loading.
//
// One frame (World::frame), in this order:
//   1. input is read (Input::beginFrame; the back end fed it before)
//   2. fixed physics steps of kFixedStep game seconds, as many as the scaled
//      time owes (at most kMaxStepsPerFrame): every onPhysicsStep, then each
//      system's fixedStep (the physics world steps and delivers contacts)
//   3. every onFrame
//   4. routines and delayed calls whose wait is over, in the order started
//   5. systems' lateFrame (animation controllers advance)
//   6. every onBeforeDraw, then systems' beforeDraw (the draw list is built)
//   7. routines waiting for the end of the frame
//   8. objects whose destruction was asked (or whose delay ran out) go
//   9. a requested scene change or activation happens
// Everything runs on one thread. The logic reaches the world through
// World::current() and the free functions at the end of this header.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Routine.h"
#include "platform/TypeInfo.h"

namespace rf {

class World;
class SceneLoader;

constexpr double kFixedStep = 0.02;
constexpr int kMaxStepsPerFrame = 5;
constexpr double kMaxFrameTime = 1.0 / 3.0;

struct Time {
  double deltaTime = 0;          // scaled frame time; the fixed step inside physics steps
  double unscaledDeltaTime = 0;  // real frame time (capped)
  double timeScale = 1;
  double time = 0;               // game seconds since the world started
  double realTime = 0;           // real seconds since the world started
  uint64_t frameCount = 0;
  bool inPhysicsStep = false;
};

// An engine service with a part in the frame (physics, animation, drawing,
// sound). Systems register themselves with RF_SYSTEM and are made by every
// World in order of `order`.
class System {
 public:
  virtual ~System() = default;
  virtual void fixedStep(float dt) {}
  virtual void lateFrame(float dt) {}
  virtual void beforeDraw() {}
  virtual void sceneChanged() {}
};

struct SystemFactory {
  int order;
  std::function<std::unique_ptr<System>(World&)> make;
};
bool registerSystem(SystemFactory f);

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
  friend class World;
  std::string scene_;
  float progress_ = 0;
  bool done_ = false;
  int stage_ = 0;
  std::string error_;
  std::vector<GameObject*> roots_;  // built, not yet in the scene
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
  // Copies a tree without running creation and without the "(Clone)" name:
  // for the loader's template instances. The copy is outside the scene.
  GameObject& copyTree(GameObject& original, GameObject* parent, bool inScene);
  // Destruction happens at the end of this frame, or after delay game seconds.
  void destroy(GameObject& object, double delay = 0);
  // Destroys at once (for tests and shutdown; never from inside a hook).
  void destroyImmediate(GameObject& object);
  void setKeepOnSceneLoad(GameObject& object);

  // ---- finding (active objects of the scene and the kept ones) ----
  GameObject* findObject(std::string_view name) const;
  // Fills out with every active object carrying tag; out is cleared first.
  void findObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
  GameObject* findObjectWithTag(std::string_view tag) const;
  // First live component of the type (or a type derived from it) on an
  // active object.
  Component* findComponent(const TypeDesc& type) const;
  template <class T>
  T* findComponent() const {
    return static_cast<T*>(findComponent(typeOf<T>()));
  }
  const std::vector<GameObject*>& roots() const { return roots_; }
  size_t liveObjectCount() const { return liveObjects_; }

  // ---- time ----
  Time& time() { return time_; }
  const Time& time() const { return time_; }

  // Runs one frame of realDt seconds (see the order above).
  void frame(double realDt);

  // ---- routines ----
  RoutineHandle startRoutine(Component& owner, Routine routine);
  void stopRoutine(RoutineHandle handle);
  void stopAllRoutines(Component& owner);
  bool isRoutineRunning(RoutineHandle handle) const;
  size_t routineCount() const { return routineLive_; }
  void invoke(Component& owner, std::string_view operation, double delay);
  void cancelInvokes(Component& owner);

  // ---- templates ----
  // Directory with scenes/, resources/, templates/, animations/, art/, sound/.
  void setAssetRoot(std::string dir) { assetRoot_ = std::move(dir); }
  const std::string& assetRoot() const { return assetRoot_; }
  // A template of assets/resources (or assets/templates) by name, loaded
  // once and kept. Null if there is none; the error is in lastError().
  GameObject* loadTemplate(std::string_view name);
  // Registers a template built in code (tests) under a name.
  void addTemplate(std::string name, GameObject& root);
  const std::string& lastError() const { return lastError_; }

  // ---- scenes ----
  const std::string& sceneName() const { return sceneName_; }
  // Replaces the scene at the end of this frame.
  void requestScene(std::string name);
  // Starts an asynchronous load; the pointer lives until the next load.
  SceneLoad* loadSceneAsync(std::string name);
  // Loads a scene now (program start, tests). False with lastError() set on
  // broken data.
  bool loadSceneNow(std::string name);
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

  // Called by GameObject and Component on state changes.
  void indexObject(GameObject& o);
  void unindexObject(GameObject& o);
  void hookEnable(Component& c);
  void hookDisable(Component& c);
  void activateTree(GameObject& root);
  void deactivateTree(GameObject& root);
  void activateComponent(Component& c);

  void notifyRenamed(GameObject& o, const std::string& oldName);
  void notifyRetagged(GameObject& o, const std::string& oldTag);

 private:
  friend class GameObject;
  struct RoutineSlot;
  struct Delayed;
  struct HookList {
    std::vector<Component*> items;
    int holes = 0;
    int iterating = 0;
  };

  GameObject& newObject(std::string name, GameObject* parent, bool inScene);
  void resumeRoutine(uint32_t index);
  void finishRoutine(uint32_t index);
  void runRoutines(bool endOfFrame);
  void runDelayed();
  void runDestruction();
  void runSceneStep();
  void advanceLoad(SceneLoad& load);
  void removeObject(GameObject& o);
  void compact(HookList& l);
  template <class F>
  void callHooks(HookList& l, F&& f);
  void setInSceneTree(GameObject& o, bool inScene);
  void updateHierarchy(GameObject& o, bool parentActive, std::vector<GameObject*>* turnedOn,
                       std::vector<GameObject*>* turnedOff);

  Time time_;
  double physicsDebt_ = 0;
  std::vector<GameObject*> roots_;
  size_t liveObjects_ = 0;
  std::vector<std::unique_ptr<System>> systems_;

  HookList hooks_[3];

  struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using NameIndex = std::unordered_map<std::string, std::vector<GameObject*>, StringHash, std::equal_to<>>;
  NameIndex byName_;
  NameIndex byTag_;
  std::vector<std::vector<Component*>> byType_;  // index: TypeDesc::id

  std::vector<RoutineSlot> routines_;
  struct OrderEntry {
    uint32_t index, generation;
  };
  std::vector<OrderEntry> routineOrder_;  // live routines in start order
  std::vector<uint32_t> routineFree_;
  size_t routineLive_ = 0;
  uint64_t routineSeq_ = 0;
  std::vector<Delayed> delayed_;

  struct PendingDestroy {
    HandleId object;
    double at;
  };
  std::vector<PendingDestroy> destroyQueue_;

  std::string assetRoot_;
  std::unordered_map<std::string, GameObject*> templates_;
  std::vector<GameObject*> templateRoots_;
  std::string lastError_;

  std::string sceneName_;
  std::string requestedScene_;
  std::unique_ptr<SceneLoad> load_;
  int reclaimRequests_ = 0;
  bool endOfFramePass_ = false;
  bool routinesEnded_ = false;
  int endOfFrameWaiters_ = 0;
  World* previous_ = nullptr;
};

// ---- the logic's short forms, all on World::current() ----
inline World& world() { return World::current(); }
inline GameObject* findObject(std::string_view name) { return world().findObject(name); }
inline void destroy(GameObject& o, double delay = 0) { world().destroy(o, delay); }
inline GameObject& instantiate(GameObject& t, Vec3 p, float rot, GameObject* parent = nullptr) {
  return world().instantiate(t, p, rot, parent);
}
inline GameObject& instantiate(GameObject& t, GameObject* parent = nullptr) { return world().instantiate(t, parent); }
template <class T>
T* findComponent() {
  return world().findComponent<T>();
}
inline const Time& gameTime() { return world().time(); }
inline float deltaTime() { return static_cast<float>(world().time().deltaTime); }
inline float timeScale() { return static_cast<float>(world().time().timeScale); }
inline void setTimeScale(double s) { world().time().timeScale = s; }

}  // namespace rf

#define RF_SYSTEM_CAT2(a, b) a##b
#define RF_SYSTEM_CAT(a, b) RF_SYSTEM_CAT2(a, b)
// Registers an engine system: RF_SYSTEM(10, [](rf::World& w) { return std::make_unique<Physics>(w); })
#define RF_SYSTEM(order, ...) \
  static const bool RF_SYSTEM_CAT(rf_system_, __LINE__) = ::rf::registerSystem({order, __VA_ARGS__});
