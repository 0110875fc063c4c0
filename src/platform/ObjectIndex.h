#pragma once
// The World's indexes of active objects: by name, by tag, and components by
// type (each component under its own type and every base type), so that
// finding never walks the scene. Each list keeps the order in which the
// objects were indexed; a find answers the first.
//
// The World keeps it up to date: an object is added when it becomes active
// in the hierarchy, removed when it stops being active or goes, and moved
// when it is renamed or retagged; a component added to an indexed object is
// added alone. Lists keep their memory: steady play allocates nothing here
// once every name and tag has been seen.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rf {

class Component;
class GameObject;
struct TypeDesc;

class ObjectIndex {
 public:
  // Room for the type ids registered so far; later ids grow the table.
  void reserveTypes(size_t count) { byType_.resize(count); }

  void add(GameObject& object);  // with its components
  void remove(GameObject& object);
  void addComponent(Component& component);
  void renamed(GameObject& object, const std::string& oldName);
  void retagged(GameObject& object, const std::string& oldTag);

  GameObject* findObject(std::string_view name) const;
  // out is cleared first.
  void findObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
  GameObject* findObjectWithTag(std::string_view tag) const;
  Component* findComponent(const TypeDesc& type) const;
  // The lists themselves, for callers that look at every entry each frame
  // without copying (an empty list when there is none). A list is valid until
  // the next activation, deactivation, rename, retag or added component:
  // read it, do not change the scene while walking it.
  const std::vector<GameObject*>& objectsNamed(std::string_view name) const;
  const std::vector<GameObject*>& objectsWithTag(std::string_view tag) const;
  const std::vector<Component*>& componentsOf(const TypeDesc& type) const;

 private:
  struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using NameIndex = std::unordered_map<std::string, std::vector<GameObject*>, StringHash, std::equal_to<>>;

  NameIndex byName_;
  NameIndex byTag_;
  std::vector<std::vector<Component*>> byType_;  // index: TypeDesc::id
};

}  // namespace rf
