#pragma once
// Scene objects and their transforms.
//
// A GameObject has a name, a tag, a layer (0..31), its own active flag, a
// parent, ordered children, a transform and components. It is active in the
// hierarchy when it belongs to the loaded scene (not a template) and it and all
// its parents are active. Objects are created and destroyed only through the
// World (createObject, instantiate, destroy) and the data-file loader; a
// GameObject& is valid until the end of the frame in which its destruction was
// asked, a Ref<GameObject> tells afterwards that it is gone.
//
// Object.cpp holds the transform and the reads of the tree. The calls that
// the World must follow (setName, setTag, setActive, setParent,
// addComponent), and the constructor and destructor, are defined in
// World.cpp beside the World's bookkeeping, so this unit stays below it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace rf {

class Component;
class World;
struct TypeDesc;

class GameObject;

// dynamic_cast<T*>(component), answered from a table after the first time a
// component of the same dynamic type is asked (Component.h).
template <class T>
T* componentAs(Component* component);

// Position, rotation about the depth axis (degrees, counter-clockwise) and
// scale, local to the parent. World values are derived when first asked
// after a change and kept: a change of this transform, of a parent's or of
// the parent itself marks the subtree below as changed, and the next ask
// computes them again, bit for bit as walking the parent chain would.
class Transform {
 public:
  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 p);
  float localRotation() const { return localRotation_; }
  void setLocalRotation(float degrees);
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s);

  Vec3 position() const {
    knowWorld();
    return worldPosition_;
  }
  void setPosition(Vec3 p);
  float rotation() const {
    knowWorld();
    return worldRotation_;
  }
  void setRotation(float degrees);
  Vec3 lossyScale() const {
    knowWorld();
    return worldScale_;
  }

  // Local point of this object to world, and back.
  Vec2 transformPoint(Vec2 local) const;
  Vec2 inverseTransformPoint(Vec2 world) const;
  void translate(Vec3 delta) { setPosition(position() + delta); }

  GameObject& gameObject() const { return *owner_; }
  GameObject* parent() const;

  // Increases on every change of this transform or one of its parents'
  // placement; systems compare it to notice moves made by the logic. A top
  // object's is its own; below a parent it is the largest along the chain.
  uint64_t stamp() const;

 private:
  friend class GameObject;
  friend class World;
  GameObject* owner_ = nullptr;
  Vec3 localPosition_{};
  float localRotation_ = 0;
  Vec3 localScale_{1, 1, 1};
  uint64_t stamp_ = 0;
  // World values; valid while worldKnown_. A known transform has a known
  // parent chain, so an unknown one has an unknown subtree below it.
  mutable Vec3 worldPosition_{};
  mutable float worldRotation_ = 0;
  mutable Vec3 worldScale_{1, 1, 1};
  mutable bool worldKnown_ = false;
  // stamp() as of the last computeWorld: while the world values are known no
  // transform along the chain has changed, so it still holds.
  mutable uint64_t knownStamp_ = 0;
  void touch();
  void forgetWorld();
  void knowWorld() const {
    if (!worldKnown_) computeWorld();
  }
  void computeWorld() const;
  uint64_t chainStamp() const;
};

class GameObject {
 public:
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string name);
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag);
  int layer() const { return layer_; }
  void setLayer(int layer);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Switching on runs creation (first time) and onActivate through the
  // subtree that becomes active; switching off runs onDeactivate and ends
  // the routines of every component in the subtree that becomes inactive.
  void setActive(bool active);

  GameObject* parent() const { return parent_; }
  // Moves this object under another parent (or to the top level with null).
  // keepWorldPlacement keeps its world position and rotation.
  void setParent(GameObject* parent, bool keepWorldPlacement = true);
  const std::vector<GameObject*>& children() const { return children_; }
  GameObject* child(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  // Finds a descendant by a path of names separated by '/', e.g. "Arm/Hand".
  GameObject* findChild(std::string_view path) const;
  // Slash-separated names from the top object down to this one.
  std::string path() const;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // The first component that dynamic_cast<T*> accepts (T may be any class,
  // a base of components or an interface some implement).
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = componentAs<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* getComponentInChildren() const {
    if (auto* t = getComponent<T>()) return t;
    for (auto* ch : children_)
      if (auto* t = ch->getComponentInChildren<T>()) return t;
    return nullptr;
  }
  Component* getComponent(const TypeDesc& type) const;
  // Adds a component; if the object is active in the hierarchy its creation
  // and onActivate run inside this call.
  Component& addComponent(const TypeDesc& type);
  template <class T>
  T& addComponent();

  // True between the frame a destruction was asked and the removal.
  bool isDestroying() const { return destroying_; }
  bool isTemplate() const { return !inScene_; }
  bool keepOnSceneLoad() const { return keepOnLoad_; }

  HandleId handleId() const { return id_; }
  World& world() const { return *world_; }

  // Increases whenever an object anywhere in the process moves to another
  // parent, gets a component or is removed. What an object finds above it
  // (the UI's nearest rectangle) holds while this stays the same; a new
  // object finds its own the first time.
  static uint64_t structureStamp() { return structureStamp_; }

 private:
  friend class World;
  friend class Transform;
  explicit GameObject(World& world, std::string name);
  static void structureChanged() { ++structureStamp_; }
  static inline uint64_t structureStamp_ = 1;

  World* world_;
  HandleId id_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool inScene_ = false;
  bool created_ = false;
  bool destroying_ = false;
  bool keepOnLoad_ = false;
  bool indexed_ = false;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Transform transform_;
};

// Physics asks this of every collider and body at every step; the chain is
// walked only for a transform whose world values are not known.
inline uint64_t Transform::stamp() const {
  if (worldKnown_) return knownStamp_;
  return owner_->parent_ ? chainStamp() : stamp_;
}

}  // namespace rf
