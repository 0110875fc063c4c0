#pragma once
// The loader of scene and template files, above the World: it reads
// <asset root>/scenes/NAME.json, builds the objects outside the scene
// (DataFile.h) and hands the finished trees to the World, which replaces
// its scene with them between frames. It keeps the resource store of
// templates (TemplateStore) and the one pending asynchronous load.
//
// Every World makes one as a system (RF_SYSTEM); the logic reaches it
// through World::loadTemplate, requestScene, loadSceneAsync, loadSceneNow
// and lastError. A scene whose file is broken changes nothing: the old scene
// stays and the error names file, object path and field.

#include <memory>
#include <string>
#include <string_view>

#include "platform/TemplateStore.h"
#include "platform/World.h"

namespace rf {

class SceneLoader final : public Loader {
 public:
  explicit SceneLoader(World& world) : world_(world), templates_(world) {}

  GameObject* loadTemplate(std::string_view name) override;
  bool addTemplate(std::string name, GameObject& root) override {
    return templates_.add(std::move(name), root, lastError_);
  }
  const std::string& lastError() const override { return lastError_; }

  // Remembered and done in the next betweenFrames; a later request wins.
  void requestScene(std::string name) override { requested_ = std::move(name); }
  // Drops the objects of a load still pending.
  SceneLoad* loadSceneAsync(std::string name) override;
  bool loadSceneNow(std::string name) override;

  // Step 9: a requested scene, then the pending load's next stage. Errors
  // go to stderr: the frame goes on in the old scene.
  void betweenFrames() override;

 private:
  void advance(SceneLoad& load);
  std::string scenePath(const std::string& name) const;

  World& world_;
  TemplateStore templates_;
  std::string requested_;
  std::unique_ptr<SceneLoad> load_;
  std::string lastError_;
};

}  // namespace rf
