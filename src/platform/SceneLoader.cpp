/*
 * Turns scene files into object trees and hands them to the World, in one call or in steps. The
 * immediate path builds and adopts at once; the asynchronous one leaves a SceneLoad that
 * betweenFrames moves on by at most one stage per call. Both adopt only after a successful build.
 */
#include "platform/SceneLoader.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "platform/DataFile.h"
#include "platform/Names.h"

namespace rf {

RF_SYSTEM(SystemOrder::SceneLoader, [](World& w) { return std::make_unique<SceneLoader>(w); })

std::string SceneLoader::scenePath(const std::string& name) const {
  return world_.assetRoot() + "/scenes/" + name + ".json";
}

GameObject* SceneLoader::loadTemplate(std::string_view name) {
  std::string error;
  GameObject* t = templates_.load(name, error);
  if (!t) lastError_ = error;
  return t;
}

SceneLoad* SceneLoader::loadSceneAsync(std::string name) {
  // The earlier SceneLoad is freed below, so pointers to it end here; after adoption its roots_ is
  // empty and the scene's objects are spared.
  if (load_)
    for (GameObject* r : load_->roots_) world_.destroyImmediate(*r);
  load_ = std::make_unique<SceneLoad>();
  if (std::string problem = nameProblem(name); !problem.empty()) {
    load_->error_ = "scene name '" + name + "' " + problem;
    std::fprintf(stderr, "runfire: %s\n", load_->error_.c_str());
  }
  load_->scene_ = std::move(name);
  return load_.get();
}

bool SceneLoader::loadSceneNow(std::string name) {
  if (std::string problem = nameProblem(name); !problem.empty()) {
    lastError_ = "scene name '" + name + "' " + problem;
    return false;
  }
  std::vector<GameObject*> built;
  std::string error;
  if (!buildSceneFile(world_, scenePath(name), built, error)) {
    lastError_ = error;
    return false;
  }
  world_.adoptScene(name, built);
  return true;
}

void SceneLoader::advance(SceneLoad& l) {
  // An error is final: a load with a bad name never leaves stage 0.
  if (l.done_ || !l.error_.empty()) return;
  switch (l.stage_) {
    case 0:  // the file is read
      l.progress_ = 0.3f;
      l.stage_ = 1;
      return;
    case 1: {  // the objects are built, outside the scene
      std::string error;
      if (!buildSceneFile(world_, scenePath(l.scene_), l.roots_, error)) {
        l.error_ = error;
        std::fprintf(stderr, "runfire: %s\n", error.c_str());
        return;
      }
      l.progress_ = 0.9f;
      l.stage_ = 2;
      return;
    }
    default: {
      if (!l.allowActivation) return;
      // The roots leave the load before they are activated: a load started
      // during their creation must not destroy them.
      std::vector<GameObject*> roots = std::move(l.roots_);
      l.roots_.clear();
      // Copied because logic run by adoptScene may call loadSceneAsync, which frees l; nothing may
      // touch l after that call.
      std::string scene = l.scene_;
      l.progress_ = 1.0f;
      l.done_ = true;
      world_.adoptScene(scene, roots);
    }
  }
}

void SceneLoader::betweenFrames() {
  if (!requested_.empty()) {
    std::string name = std::move(requested_);
    // A moved-from string has no guaranteed content. Clearing before the load keeps a request made
    // during it for the next call.
    requested_.clear();
    if (!loadSceneNow(name)) std::fprintf(stderr, "runfire: %s\n", lastError_.c_str());
  }
  if (load_) advance(*load_);
}

}  // namespace rf
