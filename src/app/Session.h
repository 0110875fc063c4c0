#pragma once
// What every front end of the program shares: the saved progress, the
// random seed, the checked data, the world with its first scene, the
// scripted actions, the run's checksum and its JSON report.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/CommandLine.h"
#include "app/Script.h"
#include "platform/RewardedVideo.h"
#include "platform/SettingsStore.h"
#include "platform/World.h"

namespace rf {

// Reads every file the game loads from the asset folder: pictures and
// palettes (art), sound descriptions (sound), animation controllers
// (animations), then every template and scene built in a scratch world, the
// level table (data/levels.json: when there is one, and a must for a folder
// whose scenes have a ControlarGUI); and
// the bindings file settingsFile when it is given and exists. Returns the
// problems found, one line each naming file, object path and field, each
// line once however many files reach it (empty when all is well).
std::string checkAllData(const std::string& assetRoot, const std::string& settingsFile = {});

// Finds an active object by a path of names from the top level.
GameObject* findByPath(World& world, std::string_view path);

class Session {
 public:
  // storeFiles: the file operations of the settings store (null: the real
  // ones); must outlive the session.
  explicit Session(const Options& options, SettingsStore::FileOps* storeFiles = nullptr);
  ~Session();

  // Opens the store, seeds the random source, checks the data and loads the
  // first scene. On failure returns false with a message for the user.
  bool start(const std::string& firstScene, uint64_t seed, std::string& error);

  // Ends the run: the world goes (its last writes included), then the store
  // saves what is unsaved. False, after one line on stderr, when progress
  // could not be saved; the previous save on disk is kept. Later calls (the
  // destructor's) answer the same without saving again.
  bool finish();

  World& world() { return *world_; }
  SettingsStore& settings() { return *settings_; }
  ScriptedRewardedVideo& scriptedVideo() { return video_; }

  // Applies one scripted action between frames. Targets that do not exist
  // are reported on stderr and skipped.
  void apply(const ScriptAction& action);

  // A hash of the run state: the shared run values, the random source, the
  // objects of the scene and where they are.
  uint64_t checksum() const;
  nlohmann::json report(uint64_t frames) const;

  // What is wrong with the run now, in one line, or "" when nothing is: the
  // player's life outside 0..Life, a run value, position or body velocity that
  // is not finite, more than kMaxLiveObjects live objects, more than
  // kMaxLiveSegments segment roots (tag "Fim": segments placed on top of one
  // another), a saved float that is not finite. Allocates; for checks once a second, not every frame.
  std::string brokenInvariant() const;
  static constexpr size_t kMaxLiveObjects = 20000;
  static constexpr size_t kMaxLiveSegments = 4;

 private:
  Options options_;
  SettingsStore::FileOps* storeFiles_ = nullptr;
  std::unique_ptr<SettingsStore> settings_;
  ScriptedRewardedVideo video_;
  std::unique_ptr<World> world_;
  bool finished_ = false;
  bool saved_ = true;
};

}  // namespace rf
