/*
 * Finds a template by name in a map of already built trees, or builds it from the first matching
 * file and remembers it. The map holds plain pointers, so forget must run before a stored tree is
 * deleted, or load would hand out a dangling one.
 */
#include "platform/TemplateStore.h"

#include <filesystem>
#include <system_error>

#include "platform/DataFile.h"
#include "platform/Names.h"
#include "platform/World.h"

namespace rf {

GameObject* TemplateStore::load(std::string_view name, std::string& error) {
  std::string key(name);
  // Stored names skip the name check and the disk.
  if (auto it = byName_.find(key); it != byName_.end()) return it->second;
  if (std::string problem = nameProblem(key); !problem.empty()) {
    error = "template name '" + key + "' " + problem;
    return nullptr;
  }
  const std::string& root = world_.assetRoot();
  for (const char* dir : {"/resources/", "/templates/"}) {
    std::string path = root + dir + key + ".json";
    std::error_code ec;  // a name the file system refuses is a missing template, not a crash
    if (!std::filesystem::exists(path, ec)) continue;
    GameObject* tree = buildTemplateFile(world_, path, key, error);
    if (!tree) return nullptr;
    byName_[key] = tree;
    return tree;
  }
  error = "no template named '" + key + "' in " + root + "/resources or /templates";
  return nullptr;
}

void TemplateStore::add(std::string name, GameObject& root) { byName_[std::move(name)] = &root; }

// Walks the whole map, because add can put one tree under several names.
void TemplateStore::forget(GameObject& object) {
  for (auto it = byName_.begin(); it != byName_.end();)
    it = it->second == &object ? byName_.erase(it) : std::next(it);
}

}  // namespace rf
