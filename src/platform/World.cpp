#include "platform/World.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <malloc.h>

#include "platform/DataFile.h"
#include "platform/Input.h"
#include "platform/RewardedVideo.h"

namespace rf {

namespace {

std::vector<SystemFactory>& systemFactories() {
  static std::vector<SystemFactory> f;
  return f;
}

World*& currentWorld() {
  static World* w = nullptr;
  return w;
}

constexpr double kTimeEpsilon = 1e-9;

}  // namespace

bool registerSystem(SystemFactory f) {
  systemFactories().push_back(std::move(f));
  return true;
}

struct World::RoutineSlot {
  std::coroutine_handle<Routine::promise_type> h;
  Component* owner = nullptr;
  uint32_t generation = 0;
  bool live = false;
  bool running = false;
  bool stopRequested = false;
  WaitRequest wait;
  double wakeAt = 0;
  uint64_t frameMark = 0;
  uint64_t seq = 0;
};

struct World::Delayed {
  HandleId owner;
  const OpDesc* op;
  double at;
  uint64_t seq;
};

// ---------------------------------------------------------------- lifetime

World::World() {
  previous_ = currentWorld();
  currentWorld() = this;
  auto factories = systemFactories();
  std::stable_sort(factories.begin(), factories.end(),
                   [](const SystemFactory& a, const SystemFactory& b) { return a.order < b.order; });
  for (auto& f : factories) systems_.push_back(f.make(*this));
  byType_.resize(TypeRegistry::instance().all().size() + 1);
  const char* env = std::getenv("RUNFIRE_ASSETS");
  assetRoot_ = env ? env : RUNFIRE_SOURCE_ASSETS;
}

World::~World() {
  // Objects go first so their components can still reach the systems.
  // A pending load's objects are template roots until activated: they go
  // with the templates.
  if (load_) load_->roots_.clear();
  while (!roots_.empty()) destroyImmediate(*roots_.back());
  while (!templateRoots_.empty()) destroyImmediate(*templateRoots_.back());
  for (auto& s : routines_)
    if (s.live) s.h.destroy();
  systems_.clear();
  if (currentWorld() == this) currentWorld() = previous_;
}

World& World::current() {
  if (!currentWorld()) {
    std::fprintf(stderr, "runfire: no world exists\n");
    std::abort();
  }
  return *currentWorld();
}

bool World::hasCurrent() { return currentWorld() != nullptr; }

// ---------------------------------------------------------------- objects

GameObject& World::newObject(std::string name, GameObject* parent, bool inScene) {
  auto* o = new GameObject(*this, std::move(name));
  o->inScene_ = inScene;
  o->parent_ = parent;
  if (parent)
    parent->children_.push_back(o);
  else if (inScene)
    roots_.push_back(o);
  else
    templateRoots_.push_back(o);
  ++liveObjects_;
  return *o;
}

GameObject& World::createObject(std::string name, GameObject* parent) {
  GameObject& o = newObject(std::move(name), parent, parent ? parent->inScene_ : true);
  if (o.inScene_ && (!parent || parent->activeInHierarchy_)) activateTree(o);
  return o;
}

GameObject& World::createTemplateObject(std::string name, GameObject* parent) {
  return newObject(std::move(name), parent, false);
}

void World::setInSceneTree(GameObject& o, bool inScene) {
  o.inScene_ = inScene;
  for (auto* c : o.children_) setInSceneTree(*c, inScene);
}

namespace {

struct TreeCopy : CopyContext {
  GameObject* map(GameObject* s) const override {
    auto it = objects.find(s);
    return it == objects.end() ? s : it->second;
  }
  Component* map(Component* s) const override {
    auto it = components.find(s);
    return it == components.end() ? s : it->second;
  }
  std::unordered_map<GameObject*, GameObject*> objects;
  std::unordered_map<Component*, Component*> components;
};

}  // namespace

GameObject& World::copyTree(GameObject& original, GameObject* parent, bool inScene) {
  TreeCopy map;
  map.objects.reserve(16);
  map.components.reserve(32);
  // Structure first, so that fields can be re-pointed inside the copy.
  struct Builder {
    World& w;
    TreeCopy& m;
    bool inScene;
    GameObject& build(GameObject& src, GameObject* parent) {
      GameObject& o = w.newObject(src.name_, parent, inScene);
      o.tag_ = src.tag_;
      o.layer_ = src.layer_;
      o.activeSelf_ = src.activeSelf_;
      o.transform_.localPosition_ = src.transform_.localPosition_;
      o.transform_.localRotation_ = src.transform_.localRotation_;
      o.transform_.localScale_ = src.transform_.localScale_;
      o.transform_.touch();
      m.objects.emplace(&src, &o);
      o.components_.reserve(src.components_.size());
      for (auto& sc : src.components_) {
        std::unique_ptr<Component> c = sc->type_->create();
        c->object_ = &o;
        c->type_ = sc->type_;
        c->id_ = handles().acquire(c.get());
        c->enabled_ = sc->enabled_;
        m.components.emplace(sc.get(), c.get());
        o.components_.push_back(std::move(c));
      }
      o.children_.reserve(src.children_.size());
      for (auto* ch : src.children_) build(*ch, &o);
      return o;
    }
  };
  Builder b{*this, map, inScene};
  GameObject& root = b.build(original, parent);
  for (auto& [src, dst] : map.components)
    for (const TypeDesc* t = src->type_; t; t = t->baseDesc())
      for (auto& f : t->fields) f.copy(*dst, *src, map);
  return root;
}

GameObject& World::instantiate(GameObject& original, GameObject* parent) {
  GameObject& o = copyTree(original, parent, parent ? parent->inScene_ : true);
  o.name_ += "(Clone)";
  if (o.inScene_ && o.activeSelf_ && (!parent || parent->activeInHierarchy_)) activateTree(o);
  return o;
}

GameObject& World::instantiate(GameObject& original, Vec3 position, float rotation, GameObject* parent) {
  GameObject& o = copyTree(original, parent, parent ? parent->inScene_ : true);
  o.name_ += "(Clone)";
  o.transform_.setPosition(position);
  o.transform_.setRotation(rotation);
  if (o.inScene_ && o.activeSelf_ && (!parent || parent->activeInHierarchy_)) activateTree(o);
  return o;
}

void World::destroy(GameObject& o, double delay) {
  if (delay <= 0) {
    if (o.destroying_) return;
    o.destroying_ = true;
  }
  destroyQueue_.push_back({o.id_, time_.time + std::max(0.0, delay)});
}

void World::setKeepOnSceneLoad(GameObject& o) {
  GameObject* top = &o;
  while (top->parent_) top = top->parent_;
  top->keepOnLoad_ = true;
}

void World::removeObject(GameObject& o) {
  // Children first, so that no component sees a half-removed parent.
  while (!o.children_.empty()) removeObject(*o.children_.back());
  for (auto& c : o.components_) {
    if (c->activated_) {
      c->activated_ = false;
      hookDisable(*c);
      c->onDeactivate();
    }
  }
  if (o.indexed_) unindexObject(o);
  for (auto& c : o.components_) {
    stopAllRoutines(*c);
    cancelInvokes(*c);
    if (c->created_) c->onDestroy();
  }
  auto& list = o.parent_ ? o.parent_->children_ : (o.inScene_ ? roots_ : templateRoots_);
  list.erase(std::remove(list.begin(), list.end(), &o), list.end());
  for (auto it = templates_.begin(); it != templates_.end();)
    it = it->second == &o ? templates_.erase(it) : std::next(it);
  --liveObjects_;
  delete &o;
}

void World::destroyImmediate(GameObject& o) {
  if (o.activeInHierarchy_) {
    o.activeSelf_ = false;
    deactivateTree(o);
  }
  removeObject(o);
}

// ---------------------------------------------------------------- activation

void World::updateHierarchy(GameObject& o, bool parentActive, std::vector<GameObject*>* on,
                            std::vector<GameObject*>* off) {
  bool now = o.inScene_ && parentActive && o.activeSelf_;
  if (now != o.activeInHierarchy_) {
    o.activeInHierarchy_ = now;
    if (now && on) on->push_back(&o);
    if (!now && off) off->push_back(&o);
  }
  for (size_t i = 0; i < o.children_.size(); ++i) updateHierarchy(*o.children_[i], now, on, off);
}

void World::activateComponent(Component& c) {
  GameObject& o = *c.object_;
  if (!o.activeInHierarchy_) return;
  if (o.indexed_) {
    for (const TypeDesc* t = c.type_; t; t = t->baseDesc()) {
      if (byType_.size() <= t->id) byType_.resize(t->id + 1);
      byType_[t->id].push_back(&c);
    }
  }
  if (!c.created_) {
    c.created_ = true;
    c.onCreate();
    if (!o.activeInHierarchy_) return;
  }
  if (c.enabled_ && !c.activated_) {
    c.activated_ = true;
    c.onActivate();
    if (c.activated_ && o.activeInHierarchy_) hookEnable(c);
  }
}

namespace {

// The list of objects that a switch-on or switch-off changes, one per level
// of nesting (a creation or activation step may switch other objects), kept
// from call to call: switching pooled objects on and off allocates nothing
// once the lists have grown. Logic thread only, like the rest of World.
class ScratchObjects {
 public:
  ScratchObjects() : list_(take()) { list_.clear(); }
  ~ScratchObjects() { --depth(); }
  ScratchObjects(const ScratchObjects&) = delete;
  ScratchObjects& operator=(const ScratchObjects&) = delete;
  std::vector<GameObject*>& list() { return list_; }

 private:
  static size_t& depth() {
    static size_t d = 0;
    return d;
  }
  // A deque keeps the lists of the outer levels in place while it grows.
  static std::vector<GameObject*>& take() {
    static std::deque<std::vector<GameObject*>> lists;
    if (depth() == lists.size()) lists.emplace_back();
    return lists[depth()++];
  }
  std::vector<GameObject*>& list_;
};

}  // namespace

void World::activateTree(GameObject& root) {
  bool parentActive = !root.parent_ || root.parent_->activeInHierarchy_;
  ScratchObjects scratch;
  std::vector<GameObject*>& on = scratch.list();
  updateHierarchy(root, parentActive, &on, nullptr);
  // Index the whole subtree first so that creation steps find their peers.
  for (GameObject* o : on) indexObject(*o);
  for (GameObject* o : on) {
    if (!o->activeInHierarchy_) continue;
    o->created_ = true;
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (!o->activeInHierarchy_) break;
      if (!c.created_) {
        c.created_ = true;
        c.onCreate();
        if (!o->activeInHierarchy_) break;
      }
      if (c.enabled_ && !c.activated_) {
        c.activated_ = true;
        c.onActivate();
        if (c.activated_ && o->activeInHierarchy_) hookEnable(c);
      }
    }
  }
}

void World::deactivateTree(GameObject& root) {
  bool parentActive = !root.parent_ || root.parent_->activeInHierarchy_;
  ScratchObjects scratch;
  std::vector<GameObject*>& off = scratch.list();
  updateHierarchy(root, parentActive, nullptr, &off);
  for (GameObject* o : off) {
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (c.activated_) {
        c.activated_ = false;
        hookDisable(c);
        c.onDeactivate();
      }
      stopAllRoutines(c);
    }
    if (o->indexed_) unindexObject(*o);
  }
}

// ---------------------------------------------------------------- indexes

void World::indexObject(GameObject& o) {
  if (o.indexed_) return;
  o.indexed_ = true;
  byName_[o.name_].push_back(&o);
  byTag_[o.tag_].push_back(&o);
  for (auto& c : o.components_)
    for (const TypeDesc* t = c->type_; t; t = t->baseDesc()) {
      if (byType_.size() <= t->id) byType_.resize(t->id + 1);
      byType_[t->id].push_back(c.get());
    }
}

namespace {
template <class V, class T>
void eraseOne(V& v, T* x) {
  auto it = std::find(v.begin(), v.end(), x);
  if (it != v.end()) v.erase(it);
}
}  // namespace

void World::unindexObject(GameObject& o) {
  if (!o.indexed_) return;
  o.indexed_ = false;
  if (auto it = byName_.find(o.name_); it != byName_.end()) eraseOne(it->second, &o);
  if (auto it = byTag_.find(o.tag_); it != byTag_.end()) eraseOne(it->second, &o);
  for (auto& c : o.components_)
    for (const TypeDesc* t = c->type_; t; t = t->baseDesc())
      if (t->id < byType_.size()) eraseOne(byType_[t->id], c.get());
}

void World::notifyRenamed(GameObject& o, const std::string& oldName) {
  if (auto it = byName_.find(oldName); it != byName_.end()) eraseOne(it->second, &o);
  byName_[o.name_].push_back(&o);
}

void World::notifyRetagged(GameObject& o, const std::string& oldTag) {
  if (auto it = byTag_.find(oldTag); it != byTag_.end()) eraseOne(it->second, &o);
  byTag_[o.tag_].push_back(&o);
}

GameObject* World::findObject(std::string_view name) const {
  auto it = byName_.find(name);
  if (it == byName_.end() || it->second.empty()) return nullptr;
  return it->second.front();
}

void World::findObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
  out.clear();
  auto it = byTag_.find(tag);
  if (it != byTag_.end()) out.insert(out.end(), it->second.begin(), it->second.end());
}

GameObject* World::findObjectWithTag(std::string_view tag) const {
  auto it = byTag_.find(tag);
  if (it == byTag_.end() || it->second.empty()) return nullptr;
  return it->second.front();
}

Component* World::findComponent(const TypeDesc& type) const {
  if (type.id >= byType_.size() || byType_[type.id].empty()) return nullptr;
  return byType_[type.id].front();
}

// ---------------------------------------------------------------- hook lists

void World::hookEnable(Component& c) {
  for (int i = 0; i < 3; ++i) {
    if (!(c.type_->hooks & (1u << i)) || c.hookSlot_[i] >= 0) continue;
    c.hookSlot_[i] = static_cast<int>(hooks_[i].items.size());
    hooks_[i].items.push_back(&c);
  }
}

void World::hookDisable(Component& c) {
  for (int i = 0; i < 3; ++i) {
    if (c.hookSlot_[i] < 0) continue;
    hooks_[i].items[c.hookSlot_[i]] = nullptr;
    ++hooks_[i].holes;
    c.hookSlot_[i] = -1;
  }
}

void World::compact(HookList& l) {
  if (l.iterating || l.holes == 0) return;
  int bit = static_cast<int>(&l - hooks_);
  size_t w = 0;
  for (size_t r = 0; r < l.items.size(); ++r) {
    if (Component* c = l.items[r]) {
      c->hookSlot_[bit] = static_cast<int>(w);
      l.items[w++] = c;
    }
  }
  l.items.resize(w);
  l.holes = 0;
}

template <class F>
void World::callHooks(HookList& l, F&& f) {
  ++l.iterating;
  size_t n = l.items.size();
  for (size_t i = 0; i < n; ++i)
    if (Component* c = l.items[i]) f(*c);
  --l.iterating;
  compact(l);
}

// ---------------------------------------------------------------- routines

RoutineHandle World::startRoutine(Component& owner, Routine routine) {
  auto h = routine.release();
  if (!h) return {};
  if (!owner.object_->activeInHierarchy_ || owner.object_->destroying_) {
    h.destroy();
    return {};
  }
  uint32_t index;
  if (!routineFree_.empty()) {
    index = routineFree_.back();
    routineFree_.pop_back();
  } else {
    index = static_cast<uint32_t>(routines_.size());
    routines_.emplace_back();
  }
  RoutineSlot& s = routines_[index];
  s.h = h;
  s.owner = &owner;
  if (++s.generation == 0) s.generation = 1;
  s.live = true;
  s.running = false;
  s.stopRequested = false;
  s.seq = ++routineSeq_;
  ++routineLive_;
  ++owner.routineCount_;
  RoutineHandle handle{index, s.generation};
  routineOrder_.push_back({index, s.generation});
  resumeRoutine(index);
  return handle;
}

void World::resumeRoutine(uint32_t index) {
  auto h = routines_[index].h;
  if (routines_[index].wait.kind == WaitKind::EndOfFrame) --endOfFrameWaiters_;
  routines_[index].wait.kind = WaitKind::None;
  routines_[index].running = true;
  h.resume();
  RoutineSlot& s = routines_[index];  // the vector may have grown meanwhile
  s.running = false;
  if (h.done() || s.stopRequested) {
    finishRoutine(index);
    return;
  }
  s.wait = h.promise().wait;
  switch (s.wait.kind) {
    case WaitKind::GameSeconds: s.wakeAt = time_.time + s.wait.value; break;
    case WaitKind::RealSeconds: s.wakeAt = time_.realTime + s.wait.value; break;
    case WaitKind::NextFrame: s.frameMark = time_.frameCount; break;
    case WaitKind::EndOfFrame:
      s.frameMark = time_.frameCount + (endOfFramePass_ ? 1 : 0);
      ++endOfFrameWaiters_;
      break;
    default: break;
  }
}

void World::finishRoutine(uint32_t index) {
  RoutineSlot& s = routines_[index];
  if (!s.live) return;
  if (s.wait.kind == WaitKind::EndOfFrame) --endOfFrameWaiters_;
  s.wait.kind = WaitKind::None;
  routinesEnded_ = true;
  auto h = s.h;
  s.live = false;
  s.h = nullptr;
  if (++s.generation == 0) s.generation = 1;
  if (s.owner) --s.owner->routineCount_;
  s.owner = nullptr;
  --routineLive_;
  routineFree_.push_back(index);
  h.destroy();
}

bool World::isRoutineRunning(RoutineHandle r) const {
  return r.generation != 0 && r.index < routines_.size() && routines_[r.index].live &&
         routines_[r.index].generation == r.generation;
}

void World::stopRoutine(RoutineHandle r) {
  if (!isRoutineRunning(r)) return;
  RoutineSlot& s = routines_[r.index];
  if (s.running)
    s.stopRequested = true;
  else
    finishRoutine(r.index);
}

void World::stopAllRoutines(Component& owner) {
  for (uint32_t i = 0; i < routines_.size() && owner.routineCount_ > 0; ++i) {
    RoutineSlot& s = routines_[i];
    if (!s.live || s.owner != &owner) continue;
    if (s.running) {
      // It is the routine on the stack: it goes when it next suspends. It no
      // longer counts for its owner, which may be about to be deleted.
      s.stopRequested = true;
      --owner.routineCount_;
      s.owner = nullptr;
    } else {
      finishRoutine(i);
    }
  }
}

void World::invoke(Component& owner, std::string_view operation, double delay) {
  const OpDesc* op = owner.type_->op(operation);
  if (!op) {
    std::fprintf(stderr, "runfire: %s has no operation '%.*s' to call later\n", owner.type_->name.c_str(),
                 static_cast<int>(operation.size()), operation.data());
    return;
  }
  delayed_.push_back({owner.id_, op, time_.time + std::max(0.0, delay), ++routineSeq_});
}

void World::cancelInvokes(Component& owner) {
  for (auto& d : delayed_)
    if (d.owner == owner.id_) d.op = nullptr;
}

void World::runRoutines(bool endOfFrame) {
  if (endOfFrame && endOfFrameWaiters_ == 0) return;
  endOfFramePass_ = endOfFrame;
  // Routines and delayed calls run interleaved in the order they were started.
  size_t nr = routineOrder_.size();
  size_t nd = endOfFrame ? 0 : delayed_.size();
  size_t ir = 0, id = 0;
  while (ir < nr || id < nd) {
    bool takeRoutine;
    if (ir >= nr) takeRoutine = false;
    else if (id >= nd) takeRoutine = true;
    else {
      const OrderEntry& e = routineOrder_[ir];
      const RoutineSlot& s = routines_[e.index];
      takeRoutine = !s.live || s.generation != e.generation || s.seq < delayed_[id].seq;
    }
    if (takeRoutine) {
      OrderEntry e = routineOrder_[ir++];
      RoutineSlot& s = routines_[e.index];
      if (!s.live || s.generation != e.generation || s.running) continue;
      uint32_t index = e.index;
      bool ready = false;
      switch (s.wait.kind) {
        case WaitKind::GameSeconds: ready = !endOfFrame && time_.time + kTimeEpsilon >= s.wakeAt; break;
        case WaitKind::RealSeconds: ready = !endOfFrame && time_.realTime + kTimeEpsilon >= s.wakeAt; break;
        case WaitKind::NextFrame: ready = !endOfFrame && time_.frameCount > s.frameMark; break;
        case WaitKind::EndOfFrame: ready = endOfFrame && time_.frameCount >= s.frameMark; break;
        case WaitKind::Routine: ready = !endOfFrame && !isRoutineRunning(s.wait.other); break;
        case WaitKind::None: ready = !endOfFrame; break;
      }
      if (ready) resumeRoutine(index);
    } else {
      Delayed d = delayed_[id];
      if (d.op && time_.time + kTimeEpsilon >= d.at) {
        delayed_[id].op = nullptr;
        void* p = handles().resolve(d.owner);
        if (p) d.op->call(*static_cast<Component*>(p), OpArg{});
      }
      ++id;
    }
  }
  // Drop finished entries, keeping the order.
  if (!routinesEnded_) {
    endOfFramePass_ = false;
    if (!endOfFrame && !delayed_.empty())
      delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(), [](const Delayed& d) { return !d.op; }),
                     delayed_.end());
    return;
  }
  routinesEnded_ = false;
  size_t w = 0;
  for (size_t r = 0; r < routineOrder_.size(); ++r) {
    OrderEntry e = routineOrder_[r];
    if (routines_[e.index].live && routines_[e.index].generation == e.generation) routineOrder_[w++] = e;
  }
  routineOrder_.resize(w);
  if (!endOfFrame) {
    delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(), [](const Delayed& d) { return !d.op; }),
                   delayed_.end());
  }
  endOfFramePass_ = false;
}

// ---------------------------------------------------------------- the frame

void World::frame(double realDt) {
  double dt = std::min(std::max(realDt, 0.0), kMaxFrameTime);
  ++time_.frameCount;
  time_.unscaledDeltaTime = dt;
  time_.realTime += dt;
  double scaled = dt * time_.timeScale;

  // 1. input, and the answer of a rewarded video that has ended
  input().beginFrame();
  rewardedVideo().update(dt);

  // 2. fixed physics steps
  physicsDebt_ += scaled;
  int steps = 0;
  while (physicsDebt_ + kTimeEpsilon >= kFixedStep && steps < kMaxStepsPerFrame) {
    physicsDebt_ -= kFixedStep;
    ++steps;
    time_.inPhysicsStep = true;
    time_.deltaTime = kFixedStep;
    callHooks(hooks_[1], [](Component& c) { c.onPhysicsStep(); });
    for (auto& s : systems_) s->fixedStep(static_cast<float>(kFixedStep));
    time_.inPhysicsStep = false;
  }
  if (steps == kMaxStepsPerFrame && physicsDebt_ > kFixedStep) physicsDebt_ = 0;  // no death spiral

  // Game time advances by the scaled frame time.
  time_.deltaTime = scaled;
  time_.time += scaled;

  // 3. frame calls
  callHooks(hooks_[0], [](Component& c) { c.onFrame(); });
  // 4. routines and delayed calls
  runRoutines(false);
  // 5. animation
  for (auto& s : systems_) s->lateFrame(static_cast<float>(scaled));
  // 6. before drawing
  callHooks(hooks_[2], [](Component& c) { c.onBeforeDraw(); });
  for (auto& s : systems_) s->beforeDraw();
  // 7. end of frame
  runRoutines(true);
  // 8. destruction
  runDestruction();
  // 9. scene change
  runSceneStep();
}

void World::runDestruction() {
  if (destroyQueue_.empty()) return;
  std::vector<HandleId> due;
  for (size_t i = 0; i < destroyQueue_.size();) {
    if (destroyQueue_[i].at <= time_.time + kTimeEpsilon) {
      due.push_back(destroyQueue_[i].object);
      destroyQueue_[i] = destroyQueue_.back();
      destroyQueue_.pop_back();
    } else {
      ++i;
    }
  }
  for (HandleId id : due)
    if (auto* o = static_cast<GameObject*>(handles().resolve(id))) destroyImmediate(*o);
}

void World::reclaimMemory() {
  ++reclaimRequests_;
  malloc_trim(0);
}

// ---------------------------------------------------------------- templates and scenes

GameObject* World::loadTemplate(std::string_view name) {
  std::string key(name);
  if (auto it = templates_.find(key); it != templates_.end()) return it->second;
  for (const char* dir : {"/resources/", "/templates/"}) {
    std::string path = assetRoot_ + dir + key + ".json";
    if (!std::filesystem::exists(path)) continue;
    std::string error;
    GameObject* root = buildTemplateFile(*this, path, key, error);
    if (!root) {
      lastError_ = error;
      return nullptr;
    }
    templates_[key] = root;
    return root;
  }
  lastError_ = "no template named '" + key + "' in " + assetRoot_ + "/resources or /templates";
  return nullptr;
}

void World::addTemplate(std::string name, GameObject& root) { templates_[std::move(name)] = &root; }

void World::requestScene(std::string name) { requestedScene_ = std::move(name); }

SceneLoad* World::loadSceneAsync(std::string name) {
  if (load_)
    for (GameObject* r : load_->roots_) destroyImmediate(*r);
  load_ = std::make_unique<SceneLoad>();
  load_->scene_ = std::move(name);
  return load_.get();
}

void World::clearScene() {
  std::vector<GameObject*> doomed;
  for (GameObject* r : roots_)
    if (!r->keepOnLoad_) doomed.push_back(r);
  for (GameObject* r : doomed)
    if (r->activeInHierarchy_) {
      r->activeSelf_ = false;
      deactivateTree(*r);
    }
  for (GameObject* r : doomed) removeObject(*r);
  destroyQueue_.erase(std::remove_if(destroyQueue_.begin(), destroyQueue_.end(),
                                     [](const PendingDestroy& p) { return !handles().resolve(p.object); }),
                      destroyQueue_.end());
}

namespace {
void placeInScene(std::vector<GameObject*>& roots, std::vector<GameObject*>& sceneRoots,
                  std::vector<GameObject*>& templateRoots) {
  for (GameObject* r : roots) {
    templateRoots.erase(std::remove(templateRoots.begin(), templateRoots.end(), r), templateRoots.end());
    sceneRoots.push_back(r);
  }
}
}  // namespace

bool World::loadSceneNow(std::string name) {
  std::string path = assetRoot_ + "/scenes/" + name + ".json";
  std::vector<GameObject*> built;
  std::string error;
  if (!buildSceneFile(*this, path, built, error)) {
    lastError_ = error;
    return false;
  }
  clearScene();
  sceneName_ = name;
  placeInScene(built, roots_, templateRoots_);
  for (GameObject* r : built) setInSceneTree(*r, true);
  for (auto& s : systems_) s->sceneChanged();
  for (GameObject* r : built)
    if (handles().resolve(r->id_) && r->activeSelf_) activateTree(*r);
  if (onSceneChanged) onSceneChanged(sceneName_);
  return true;
}

void World::advanceLoad(SceneLoad& l) {
  if (l.done_ || !l.error_.empty()) return;
  switch (l.stage_) {
    case 0:  // the file is read
      l.progress_ = 0.3f;
      l.stage_ = 1;
      return;
    case 1: {  // the objects are built, outside the scene
      std::string error;
      if (!buildSceneFile(*this, assetRoot_ + "/scenes/" + l.scene_ + ".json", l.roots_, error)) {
        l.error_ = error;
        std::fprintf(stderr, "runfire: %s\n", error.c_str());
        return;
      }
      l.progress_ = 0.9f;
      l.stage_ = 2;
      return;
    }
    default:
      if (!l.allowActivation) return;
      clearScene();
      sceneName_ = l.scene_;
      placeInScene(l.roots_, roots_, templateRoots_);
      for (GameObject* r : l.roots_) setInSceneTree(*r, true);
      for (auto& s : systems_) s->sceneChanged();
      std::vector<HandleId> ids;
      for (GameObject* r : l.roots_) ids.push_back(r->id_);
      l.roots_.clear();
      for (HandleId id : ids)
        if (auto* r = static_cast<GameObject*>(handles().resolve(id)); r && r->activeSelf_) activateTree(*r);
      l.progress_ = 1.0f;
      l.done_ = true;
      if (onSceneChanged) onSceneChanged(sceneName_);
  }
}

void World::runSceneStep() {
  if (!requestedScene_.empty()) {
    std::string name = std::move(requestedScene_);
    requestedScene_.clear();
    if (!loadSceneNow(name)) std::fprintf(stderr, "runfire: %s\n", lastError_.c_str());
  }
  if (load_) advanceLoad(*load_);
}

}  // namespace rf
