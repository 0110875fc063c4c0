// Every JSON file of the game's assets passes the checks of its reader: the
// readers refuse a file as a whole, so an asset that breaks a rule would
// leave the game without a scene, a template or an animation.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Animator.h"
#include "platform/DataFile.h"
#include "platform/World.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> jsonFiles(const char* folder) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(fs::path(RUNFIRE_SOURCE_ASSETS) / folder))
    if (e.path().extension() == ".json") files.push_back(e.path());
  return files;
}

TEST(GameAssets, EveryControllerSceneAndTemplateIsRead) {
  rf::World world;
  world.setAssetRoot(RUNFIRE_SOURCE_ASSETS);
  for (const fs::path& f : jsonFiles("animations")) {
    std::string error;
    EXPECT_NE(rf::AnimatorController::load(RUNFIRE_SOURCE_ASSETS, f.stem().string(), error), nullptr)
        << error;
  }
  for (const char* folder : {"templates", "resources"})
    for (const fs::path& f : jsonFiles(folder))
      EXPECT_NE(world.loadTemplate(f.stem().string()), nullptr) << world.lastError();
  for (const fs::path& f : jsonFiles("scenes")) {
    std::vector<rf::GameObject*> roots;
    std::string error;
    EXPECT_TRUE(rf::buildSceneFile(world, f.string(), roots, error)) << error;
  }
}

}  // namespace
