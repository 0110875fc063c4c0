#pragma once
// The resource store: templates by name, each read once from
// <asset root>/resources/NAME.json or else <asset root>/templates/NAME.json
// and kept as a tree outside the scene for the life of the World (or until
// the tree is destroyed). Switching a stored template off makes later copies
// start switched off. Owned by the SceneLoader; reached through
// World::loadTemplate.
//
// A name keeps the handle of its tree, not its address: a tree destroyed
// since reads as absent (and a file of that name is read again), so the
// store needs no word from the World when objects go.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/Handle.h"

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
  // Only an object outside the scene can be a template: an object of the
  // scene is refused (false, error set), as its copies would follow what
  // the scene does to it and the scene may destroy it at any time.
  bool add(std::string name, GameObject& root, std::string& error);

 private:
  struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  World& world_;
  std::unordered_map<std::string, HandleId, StringHash, std::equal_to<>> byName_;
};

}  // namespace rf
