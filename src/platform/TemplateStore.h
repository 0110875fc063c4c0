#pragma once
// The resource store: templates by name, each read once from
// <asset root>/resources/NAME.json or else <asset root>/templates/NAME.json
// and kept as a tree outside the scene for the life of the World (or until
// the tree is destroyed). Switching a stored template off makes later copies
// start switched off. Owned by the SceneLoader; reached through
// World::loadTemplate.

#include <string>
#include <string_view>
#include <unordered_map>

namespace rf {

class GameObject;
class World;

class TemplateStore {
 public:
  explicit TemplateStore(World& world) : world_(world) {}
  TemplateStore(const TemplateStore&) = delete;
  TemplateStore& operator=(const TemplateStore&) = delete;

  // The stored template, reading its file the first time. Null with error
  // set (file, object path and field) when there is none or it is broken;
  // a broken file is not stored and is read again at the next call.
  GameObject* load(std::string_view name, std::string& error);
  // Stores a tree built in code (tests) under a name, replacing any other.
  void add(std::string name, GameObject& root);
  // Drops every name that leads to object, which is about to be deleted.
  void forget(GameObject& object);

 private:
  World& world_;
  std::unordered_map<std::string, GameObject*> byName_;
};

}  // namespace rf
