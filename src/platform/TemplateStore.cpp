/*
 * Looks a template up among the kept handles first, then on disk, and remembers what it built.
 * Both ways in, load and add, run World::prepareCopies on the tree before its handle goes into
 * byName_, so keep that step in any new way of storing one.
 */
#include "platform/TemplateStore.h"

#include <filesystem>
#include <system_error>

#include "platform/DataFile.h"
#include "platform/Names.h"
#include "platform/World.h"

namespace rf {

GameObject* TemplateStore::load(std::string_view name, std::string& error) {
  if (auto it = byName_.find(name); it != byName_.end()) {
    if (auto* kept = static_cast<GameObject*>(handles().resolve(it->second))) return kept;
    byName_.erase(it);  // destroyed since: the file (if any) is read again
  }
  std::string key(name);
  if (std::string problem = nameProblem(key); !problem.empty()) {
    error = "template name '" + key + "' " + problem;
    return nullptr;
  }
  const std::string& root = world_.assetRoot();
  for (const char* dir : {"/resources/", "/templates/"}) {
    std::string path = root + dir + key + ".json";
    std::error_code ec;  // a name the file system refuses is a missing template, not a crash
    if (!std::filesystem::exists(path, ec)) continue;
    // A file in /resources/ hides one of the same name in /templates/: if it fails to build, load
    // ends here and the second folder is not tried.
    GameObject* tree = buildTemplateFile(world_, path, key, error);
    if (!tree) return nullptr;
    world_.prepareCopies(*tree);
    byName_[key] = tree->handleId();
    return tree;
  }
  error = "no template named '" + key + "' in " + root + "/resources or /templates";
  return nullptr;
}

bool TemplateStore::add(std::string name, GameObject& root, std::string& error) {
  if (!root.isTemplate()) {
    error = "template '" + name + "': '" + root.path() +
            "' is an object of the scene; only an object outside the scene can be stored";
    return false;
  }
  world_.prepareCopies(root);
  // Only the handle under the name is replaced; a tree stored there before is not destroyed here.
  byName_[std::move(name)] = root.handleId();
  return true;
}

}  // namespace rf
