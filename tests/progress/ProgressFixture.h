#pragma once
// The screens' test world: fixture scenes of tests/data/progress (or the
// game's own assets), a memory-only settings store, a scripted rewarded
// video, and the run values put back as they were when the test ends. The
// store and the video stay installed until the world is gone, so what
// components write while the world is torn down still lands in this test's
// store.

#include <gtest/gtest.h>

#include <string>

#include "platform/Probe.h"
#include "platform/RewardedVideo.h"
#include "platform/SettingsStore.h"
#include "platform/Ui.h"
#include "platform/World.h"
#include "run/PlayerController.h"
#include "support/RunStateScope.h"

namespace progresstest {

constexpr double kFrame = 1.0 / 60.0;

inline std::string testAssets() { return RUNFIRE_TEST_DATA "/progress"; }

class ProgressFixture : public ::testing::Test {
 protected:
  ProgressFixture() {
    world.setAssetRoot(testAssets());
    rftest::journal().clear();
  }

  void load(const char* scene) { ASSERT_TRUE(world.loadSceneNow(scene)) << world.lastError(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(kFrame);
  }
  // Frames until cond holds, at most `limit`; true if it held.
  template <class F>
  bool frameUntil(F&& cond, int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      if (cond()) return true;
      world.frame(kFrame);
    }
    return cond();
  }
  rf::GameObject& object(const char* path) {
    rf::GameObject* top = nullptr;
    std::string p(path);
    size_t slash = p.find('/');
    top = world.findObject(p.substr(0, slash));
    rf::GameObject* o = top && slash != std::string::npos ? top->findChild(p.substr(slash + 1)) : top;
    if (!o) ADD_FAILURE() << "no object " << path;
    return *o;
  }
  template <class T>
  T& component(const char* path) {
    T* c = object(path).getComponent<T>();
    if (!c) ADD_FAILURE() << path << " has no such component";
    return *c;
  }
  std::string label(const char* path) { return component<rf::Text>(path).text; }
  float scaleX(const char* path) { return object(path).transform().localScale().x; }

  struct Installed {
    Installed(rf::SettingsStore& s, rf::ScriptedRewardedVideo& v) {
      rf::installSettings(&s);
      rf::installRewardedVideo(&v);
    }
    ~Installed() {
      rf::installRewardedVideo(nullptr);
      rf::installSettings(nullptr);
    }
  };

  rftest::RunStateScope runState;  // first made, last gone: outlives the world
  rf::SettingsStore store;
  rf::ScriptedRewardedVideo video;
  Installed installed{store, video};
  rf::World world;
};

}  // namespace progresstest
