#include "platform/World.h"

#include <algorithm>
#include <cstdio>
#include <deque>

#include "platform/Input.h"
#include "platform/RewardedVideo.h"
#include "platform/Toolchain.h"

namespace rf {

namespace {

// A function-local static is built on first use, so registerSystem works from static initialisers
// of other source files whatever order those run in.
std::vector<SystemFactory>& systemFactories() {
  static std::vector<SystemFactory> f;
  return f;
}

World*& currentWorld() {
  static World* w = nullptr;
  return w;
}

// The list of objects that a switch-on or switch-off changes, one per level
// of nesting (a creation or activation step may switch other objects), kept
// from call to call: switching pooled objects on and off allocates nothing
// once the lists have grown. Logic thread only, like the rest of World.
class ScratchObjects {
  // A segment's tree is a few hundred objects.
  static constexpr size_t kScratchRoom = 512;
  // A creation step that switches a tree on inside a switch-on nests a level.
  static constexpr size_t kRoomLevels = 4;

 public:
  ScratchObjects() : list_(take()) { list_.clear(); }
  ~ScratchObjects() { --depth(); }
  ScratchObjects(const ScratchObjects&) = delete;
  ScratchObjects& operator=(const ScratchObjects&) = delete;
  std::vector<GameObject*>& objects() { return list_; }

  // Room for a tree of count objects at the first kRoomLevels levels, made
  // when the tree is made rather than when it switches on.
  static void makeRoom(size_t count) {
    auto& all = lists();
    while (all.size() < kRoomLevels) all.emplace_back().reserve(kScratchRoom);
    for (auto& l : all)
      if (l.capacity() < count) l.reserve(std::max(count, 2 * l.capacity()));
  }

 private:
  static size_t& depth() {
    static size_t d = 0;
    return d;
  }
  // A deque keeps the lists of the outer levels in place while it grows.
  static std::deque<std::vector<GameObject*>>& lists() {
    static std::deque<std::vector<GameObject*>> all;
    return all;
  }
  static std::vector<GameObject*>& take() {
    auto& all = lists();
    if (depth() == all.size()) all.emplace_back().reserve(kScratchRoom);
    return all[depth()++];
  }
  std::vector<GameObject*>& list_;
};

}  // namespace

bool registerSystem(SystemFactory f) {
  for (const SystemFactory& g : systemFactories())
    if (g.order == f.order) {
      std::fprintf(stderr, "runfire: two systems registered at row %d of SystemOrder\n",
                   static_cast<int>(f.order));
      std::abort();
    }
  systemFactories().push_back(std::move(f));
  return true;
}

// ---------------------------------------------------------------- lifetime

World::World() {
  // Worlds nest: the newest becomes current and the destructor hands back to the one before. It is
  // set before the systems are made, so their constructors already get this world from
  // World::current().
  previous_ = currentWorld();
  currentWorld() = this;
  // Sorts a copy, leaving the registered list as it was. The sort is stable, so factories with
  // equal order keep their registration order; the resulting order of systems_ is also the order
  // of their calls in each frame step.
  auto factories = systemFactories();
  std::stable_sort(factories.begin(), factories.end(),
                   [](const SystemFactory& a, const SystemFactory& b) { return a.order < b.order; });
  for (auto& f : factories) {
    systems_.push_back(f.make(*this));
    if (auto* l = dynamic_cast<Loader*>(systems_.back().get())) loader_ = l;
  }
  index_.reserveTypes(TypeRegistry::instance().all().size() + 1);
  // Objects waiting for destruction: a passed segment and the effects of a
  // frame fit without growing in play.
  destroyQueue_.reserve(256);
  const char* env = std::getenv("RUNFIRE_ASSETS");
  assetRoot_ = env ? env : RUNFIRE_SOURCE_ASSETS;
}

World::~World() {
  // Objects go first so their components can still reach the systems.
  // A pending load's objects are template roots until activated: they go
  // with the templates.
  while (!roots_.empty()) destroyImmediate(*roots_.back());
  while (!templateRoots_.empty()) destroyImmediate(*templateRoots_.back());
  // Routines are cleared only after the objects, because removeObject still calls routines_ for
  // each component.
  routines_.clear();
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

Loader& World::loader() const {
  if (!loader_) {
    std::fprintf(stderr, "runfire: this world has no scene loader\n");
    std::abort();
  }
  return *loader_;
}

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
  ++objectsMade_;
  return *o;
}

void World::makeRoom(GameObject& o) {
  index_.makeRoom(o);
  for (auto& c : o.components_) hooks_.makeRoom(*c);
}

void World::makeTreeRoom(size_t count) {
  ScratchObjects::makeRoom(count);
  // Every live object may be waiting for destruction at once.
  if (destroyQueue_.capacity() < liveObjects_)
    destroyQueue_.reserve(std::max(liveObjects_, 2 * destroyQueue_.capacity()));
  if (destroyDue_.capacity() < liveObjects_)
    destroyDue_.reserve(std::max(liveObjects_, 2 * destroyDue_.capacity()));
}

void World::makeCopyRoom(GameObject& root) {
  if (!root.inScene_) return;
  for (auto& [source, copy] : copyObjects_) {
    index_.makeRoomLike(*copy, *source, copy != &root);
    for (auto& c : copy->components_) hooks_.makeRoom(*c);
  }
  makeTreeRoom(copyObjects_.size());
}

GameObject& World::createObject(std::string name, GameObject* parent) {
  GameObject& o = newObject(std::move(name), parent, parent ? parent->inScene_ : true);
  if (o.inScene_) {
    makeRoom(o);
    makeTreeRoom(1);
  }
  if (o.inScene_ && (!parent || parent->activeInHierarchy_)) activateTree(o);
  return o;
}

GameObject& World::createTemplateObject(std::string name, GameObject* parent) {
  return newObject(std::move(name), parent, false);
}

size_t World::setInSceneTree(GameObject& o, bool inScene) {
  o.inScene_ = inScene;
  if (inScene) makeRoom(o);
  size_t count = 1;
  for (auto* c : o.children_) count += setInSceneTree(*c, inScene);
  return count;
}

namespace {

// Source to copy, in a vector sorted by source address: a lookup is a binary
// search, and the vector is the World's, kept from copy to copy.
template <class T>
T* lookUp(const std::vector<std::pair<T*, T*>>& sorted, T* source) {
  auto it = std::lower_bound(sorted.begin(), sorted.end(), source,
                             [](const std::pair<T*, T*>& p, T* s) { return p.first < s; });
  return it != sorted.end() && it->first == source ? it->second : source;
}

struct TreeCopy : CopyContext {
  TreeCopy(const std::vector<std::pair<GameObject*, GameObject*>>& o,
           const std::vector<std::pair<Component*, Component*>>& c)
      : objects(o), components(c) {}
  GameObject* map(GameObject* s) const override { return lookUp(objects, s); }
  Component* map(Component* s) const override { return lookUp(components, s); }
  const std::vector<std::pair<GameObject*, GameObject*>>& objects;
  const std::vector<std::pair<Component*, Component*>>& components;
};

}  // namespace

GameObject& World::copyTree(GameObject& original, GameObject* parent, bool inScene) {
  // Structure first, so that fields can be re-pointed inside the copy. The
  // pairs are in the order the objects were made (depth first, parent
  // before children); copying makes no other object, so the World's lists
  // serve every copy.
  auto& made = copyObjects_;
  auto& byObject = copySortedObjects_;
  auto& byComponent = copySortedComponents_;
  made.clear();
  byComponent.clear();
  struct Builder {
    World& w;
    std::vector<std::pair<GameObject*, GameObject*>>& made;
    std::vector<std::pair<Component*, Component*>>& components;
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
      made.emplace_back(&src, &o);
      o.components_.reserve(src.components_.size());
      for (auto& sc : src.components_) {
        std::unique_ptr<Component> c = sc->type_->create();
        c->object_ = &o;
        c->type_ = sc->type_;
        c->id_ = handles().acquire(c.get());
        c->enabled_ = sc->enabled_;
        components.emplace_back(sc.get(), c.get());
        o.components_.push_back(std::move(c));
      }
      o.children_.reserve(src.children_.size());
      for (auto* ch : src.children_) build(*ch, &o);
      return o;
    }
  };
  Builder b{*this, made, byComponent, inScene};
  GameObject& root = b.build(original, parent);
  byObject.assign(made.begin(), made.end());
  std::sort(byObject.begin(), byObject.end());
  std::sort(byComponent.begin(), byComponent.end());
  TreeCopy map(byObject, byComponent);
  for (auto& [src, dst] : made)
    for (size_t i = 0; i < src->components_.size(); ++i) {
      const Component& from = *src->components_[i];
      Component& to = *dst->components_[i];
      for (const TypeDesc* t = from.type_; t; t = t->baseDesc())
        for (auto& f : t->fields) f.copy(to, from, map);
    }
  return root;
}

GameObject& World::instantiate(GameObject& original, GameObject* parent) {
  GameObject& o = copyTree(original, parent, parent ? parent->inScene_ : true);
  o.name_ += "(Clone)";
  makeCopyRoom(o);
  if (o.inScene_ && o.activeSelf_ && (!parent || parent->activeInHierarchy_)) activateTree(o);
  return o;
}

GameObject& World::instantiate(GameObject& original, Vec3 position, float rotation, GameObject* parent) {
  GameObject& o = copyTree(original, parent, parent ? parent->inScene_ : true);
  o.name_ += "(Clone)";
  makeCopyRoom(o);
  o.transform_.setPosition(position);
  o.transform_.setRotation(rotation);
  if (o.inScene_ && o.activeSelf_ && (!parent || parent->activeInHierarchy_)) activateTree(o);
  return o;
}

GameObject& World::copyTemplate(GameObject& original, GameObject* parent) {
  bool inScene = parent && parent->inScene_;
  GameObject& o = copyTree(original, parent, inScene);
  makeCopyRoom(o);
  if (inScene && o.activeSelf_ && parent->activeInHierarchy_) activateTree(o);
  return o;
}

void World::prepareCopies(const GameObject& original) {
  index_.prepareSource(original);
  for (const GameObject* c : original.children_) prepareCopies(*c);
}

// Only queues the object; runDestruction removes it at the end of a frame. A delay of 2 asked at
// game time 10 falls due at 12, and since game time is scaled, the wait stands still while
// timeScale is 0. Repeated delayed requests each get an entry, but once the object is gone the
// later ones no longer resolve.
void World::destroy(GameObject& o, double delay) {
  if (delay <= 0) {
    if (o.destroying_) return;
    o.destroying_ = true;
  }
  destroyQueue_.push_back({o.id_, time_.time + std::max(0.0, delay)});
}

// The flag goes on the topmost ancestor because clearScene looks only at roots; the whole tree
// above and below the object is therefore kept.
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
    routines_.stopAll(*c);
    routines_.cancelInvokes(*c);
    if (c->created_) c->onDestroy();
  }
  index_.release(o);
  for (auto& c : o.components_) hooks_.release(*c);
  // From the end: children go last first, and a passing segment's root is
  // among the newer roots.
  auto& list = o.parent_ ? o.parent_->children_ : (o.inScene_ ? roots_ : templateRoots_);
  if (auto it = std::find(list.rbegin(), list.rend(), &o); it != list.rend())
    list.erase(std::next(it).base());
  --liveObjects_;
  delete &o;
}

// Switches the whole tree off first, so that onDeactivate runs while all its objects still exist;
// only then does removal begin.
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
  // An object counts as active only if it is in the scene, its own switch is on and its parent is
  // active. Only objects whose state changes are listed, parents before children, and either list
  // may be null.
  bool now = o.inScene_ && parentActive && o.activeSelf_;
  if (now != o.activeInHierarchy_) {
    o.activeInHierarchy_ = now;
    if (now && on) on->push_back(&o);
    if (!now && off) off->push_back(&o);
  }
  for (size_t i = 0; i < o.children_.size(); ++i) updateHierarchy(*o.children_[i], now, on, off);
}

// Brings one component up to the state of its object. On an inactive object it does nothing, and
// activateTree does the work later. onCreate runs once, even for a component that is disabled;
// onActivate needs enabled_ as well.
void World::activateComponent(Component& c) {
  GameObject& o = *c.object_;
  if (!o.activeInHierarchy_) return;
  if (o.indexed_) index_.addComponent(c);
  if (!c.created_) {
    // Set before the call, so that a nested activation from within onCreate does not create the
    // component a second time.
    c.created_ = true;
    ++creations_;
    c.onCreate();
    if (!o.activeInHierarchy_) return;
  }
  if (c.enabled_ && !c.activated_) {
    c.activated_ = true;
    c.onActivate();
    if (c.activated_ && o.activeInHierarchy_) hookEnable(c);
  }
}

void World::activateTree(GameObject& root) {
  bool parentActive = !root.parent_ || root.parent_->activeInHierarchy_;
  ScratchObjects scratch;
  std::vector<GameObject*>& on = scratch.objects();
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
        ++creations_;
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
  std::vector<GameObject*>& off = scratch.objects();
  updateHierarchy(root, parentActive, nullptr, &off);
  for (GameObject* o : off) {
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (c.activated_) {
        c.activated_ = false;
        hookDisable(c);
        c.onDeactivate();
      }
      routines_.stopAll(c);
    }
    if (o->indexed_) unindexObject(*o);
  }
}

// ---------------------------------------------------------------- indexes

void World::indexObject(GameObject& o) {
  if (o.indexed_) return;
  o.indexed_ = true;
  index_.add(o);
}

void World::unindexObject(GameObject& o) {
  if (!o.indexed_) return;
  o.indexed_ = false;
  index_.remove(o);
}

void World::notifyRenamed(GameObject& o, const std::string& oldName) { index_.renamed(o, oldName); }

void World::notifyRetagged(GameObject& o, const std::string& oldTag) { index_.retagged(o, oldTag); }

// ---------------------------------------------------------------- hook lists

void World::hookEnable(Component& c) { hooks_.enable(c); }

void World::hookDisable(Component& c) { hooks_.disable(c); }

// ---------------------------------------------------------------- object and component calls

// What GameObject and Component do that the World must follow (switching,
// re-parenting, renaming, retagging, adding a component, enabling, routines)
// is defined here, beside the bookkeeping it drives: Object.cpp and
// Component.cpp stay below the World and never call up into it. Objects are
// made and deleted by the World alone, so their constructor and destructor
// (which, like any constructor, must be able to delete the components) are
// here too.

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {
  id_ = handles().acquire(this);
  transform_.owner_ = this;
}

GameObject::~GameObject() {
  structureChanged();
  handles().release(id_);
}

void GameObject::setName(std::string name) {
  if (name == name_) return;
  std::string old = std::move(name_);
  name_ = std::move(name);
  if (indexed_) world_->notifyRenamed(*this, old);
}

void GameObject::setTag(std::string tag) {
  if (tag == tag_) return;
  std::string old = std::move(tag_);
  tag_ = std::move(tag);
  if (indexed_) world_->notifyRetagged(*this, old);
}

void GameObject::setActive(bool active) {
  if (active == activeSelf_) return;
  activeSelf_ = active;
  if (active)
    world_->activateTree(*this);
  else
    world_->deactivateTree(*this);
}

void GameObject::setParent(GameObject* parent, bool keepWorld) {
  if (parent == parent_) return;
  for (GameObject* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a loop
  Vec3 pos = transform_.position();
  float rot = transform_.rotation();
  bool wasActive = activeInHierarchy_;
  auto& from = parent_ ? parent_->children_ : world_->roots_;
  from.erase(std::remove(from.begin(), from.end(), this), from.end());
  parent_ = parent;
  structureChanged();
  (parent ? parent->children_ : world_->roots_).push_back(this);
  if (keepWorld) {
    transform_.setPosition(pos);
    transform_.setRotation(rot);
  } else {
    transform_.touch();
  }
  bool shouldBeActive = inScene_ && activeSelf_ && (!parent || parent->activeInHierarchy_);
  if (shouldBeActive != wasActive) {
    if (shouldBeActive)
      world_->activateTree(*this);
    else
      world_->deactivateTree(*this);
  }
}

Component& GameObject::addComponent(const TypeDesc& type) {
  std::unique_ptr<Component> c = type.create();
  c->object_ = this;
  c->type_ = &type;
  c->id_ = handles().acquire(c.get());
  Component& ref = *c;
  components_.push_back(std::move(c));
  structureChanged();
  if (activeInHierarchy_) world_->activateComponent(ref);
  return ref;
}

void Component::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (!object_->activeInHierarchy()) return;
  World& w = object_->world();
  if (enabled) {
    if (created_ && !activated_) {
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

// ---------------------------------------------------------------- the frame

void World::frame(double realDt) {
  // A negative time counts as 0 and a long stall is cut to kMaxFrameTime, before scaling.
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
  // Whole steps are paid out of the debt and the rest carries over: with a step of 0.02 and a debt
  // of 0.05, two steps run and 0.01 remains. The epsilon lets a debt that rounding left just short
  // still pay for a step.
  while (physicsDebt_ + kTimeEpsilon >= kFixedStep && steps < kMaxStepsPerFrame) {
    physicsDebt_ -= kFixedStep;
    ++steps;
    time_.inPhysicsStep = true;
    // During the steps deltaTime is the fixed step, while time_.time still holds the previous
    // frame's value; both take this frame's values after the loop.
    time_.deltaTime = kFixedStep;
    hooks_.call(HookLists::kPhysicsStep, [](Component& c) { c.onPhysicsStep(); });
    for (auto& s : systems_) s->fixedStep(static_cast<float>(kFixedStep));
    time_.inPhysicsStep = false;
  }
  if (steps == kMaxStepsPerFrame && physicsDebt_ > kFixedStep) physicsDebt_ = 0;  // no death spiral

  // Game time advances by the scaled frame time.
  time_.deltaTime = scaled;
  time_.time += scaled;

  // 3. frame calls
  hooks_.call(HookLists::kFrame, [](Component& c) { c.onFrame(); });
  // 4. routines and delayed calls
  routines_.run(false);
  // 5. animation, then UI input and the music (SystemOrder)
  for (auto& s : systems_) s->lateFrame(static_cast<float>(scaled));
  // 6. before drawing
  hooks_.call(HookLists::kBeforeDraw, [](Component& c) { c.onBeforeDraw(); });
  for (auto& s : systems_) s->beforeDraw();
  // 7. end of frame
  routines_.run(true);
  // 8. destruction
  runDestruction();
  // 9. scene change
  for (auto& s : systems_) s->betweenFrames();
}

// Collects what is due before destroying anything, because callbacks of dying objects may queue
// more; those entries wait for the next frame.
void World::runDestruction() {
  if (destroyQueue_.empty()) return;
  std::vector<HandleId>& due = destroyDue_;
  due.clear();
  for (size_t i = 0; i < destroyQueue_.size();) {
    if (destroyQueue_[i].at <= time_.time + kTimeEpsilon) {
      due.push_back(destroyQueue_[i].object);
      // The last entry fills the gap and i stays put so that it is tested too. With A due, B not
      // and C due, C moves into A's place and is taken next, leaving only B.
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
  releaseFreeMemory();
}

// ---------------------------------------------------------------- scenes

void World::clearScene() {
  // A separate list, since removeObject erases from roots_. All doomed trees are switched off
  // before the first is removed, so onDeactivate can still reach objects under other roots.
  std::vector<GameObject*> doomed;
  for (GameObject* r : roots_)
    if (!r->keepOnLoad_) doomed.push_back(r);
  for (GameObject* r : doomed)
    if (r->activeInHierarchy_) {
      r->activeSelf_ = false;
      deactivateTree(*r);
    }
  for (GameObject* r : doomed) removeObject(*r);
  // Entries of objects just removed no longer resolve and are dropped; those of kept objects stay
  // queued.
  destroyQueue_.erase(std::remove_if(destroyQueue_.begin(), destroyQueue_.end(),
                                     [](const PendingDestroy& p) { return !handles().resolve(p.object); }),
                      destroyQueue_.end());
}

void World::adoptScene(const std::string& name, const std::vector<GameObject*>& built) {
  clearScene();
  sceneName_ = name;
  for (GameObject* r : built) {
    templateRoots_.erase(std::remove(templateRoots_.begin(), templateRoots_.end(), r), templateRoots_.end());
    roots_.push_back(r);
    makeTreeRoom(setInSceneTree(*r, true));
  }
  for (auto& s : systems_) s->sceneChanged();
  // Creation of one root may destroy another: go by handle.
  std::vector<HandleId> ids;
  ids.reserve(built.size());
  for (GameObject* r : built) ids.push_back(r->id_);
  for (HandleId id : ids)
    if (auto* r = static_cast<GameObject*>(handles().resolve(id)); r && r->activeSelf_) activateTree(*r);
  if (onSceneChanged) onSceneChanged(sceneName_);
}

}  // namespace rf
