#pragma once
// A test world built from one scene of tests/data/FOLDER/scenes: its own
// input on a screen of a given size, a memory-only settings store, a clean
// layer table, the named clips in the catalogue and the recording sound back
// end cleared; run values are put back as they were when the test ends, and
// the time scale is 1 again. Frames are one physics step long.
//
// A fixture derives from it, calls loadScene from its SetUp (through
// ASSERT_NO_FATAL_FAILURE) and then picks its objects from the world.

#include <gtest/gtest.h>

#include <initializer_list>

#include "platform/Collider.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "platform/SettingsStore.h"
#include "platform/Sound.h"
#include "platform/World.h"
#include "support/RunStateScope.h"

namespace rftest {

constexpr double kStep = rf::kFixedStep;

class SceneFixture : public ::testing::Test {
 protected:
  // Installs the store and the input, registers the clips, runs prepare()
  // (on the empty store, before anything of the scene exists) and loads the
  // scene; a scene that does not load fails the test.
  void loadScene(const char* folder, const char* scene, std::initializer_list<const char*> clips,
                 int screenWidth = 800, int screenHeight = 600) {
    rf::installSettings(&store);
    rf::installInput(&in);
    in.setScreenSize(screenWidth, screenHeight);
    rf::resetLayerCollisions();
    for (const char* clip : clips) rf::ClipCatalogue::add(clip);
    rf::recordingSoundBackend().clear();
    world.setAssetRoot(std::string(RUNFIRE_TEST_DATA "/") + folder);
    prepare();
    ASSERT_TRUE(world.loadSceneNow(scene)) << world.lastError();
  }
  void TearDown() override {
    rf::installInput(nullptr);
    rf::installSettings(nullptr);
    rf::resetLayerCollisions();
    rf::setTimeScale(1);
  }
  // Runs before the scene loads (stored values, process state).
  virtual void prepare() {}

  void steps(int n) {
    for (int i = 0; i < n; ++i) world.frame(kStep);
  }
  // Frames for about `s` game seconds.
  void seconds(double s) { steps(static_cast<int>(s / kStep + 0.5)); }
  static int played(const char* clip) { return rf::recordingSoundBackend().playCount(clip); }

  // A static object with a box collider, tagged and on a layer.
  rf::GameObject& staticBox(const char* name, const char* tag, rf::Vec3 at, rf::Vec2 size, bool trigger,
                            int layer = 0) {
    rf::GameObject& o = world.createObject(name);
    o.setTag(tag);
    o.setLayer(layer);
    o.transform().setPosition(at);
    auto& box = o.addComponent<rf::BoxCollider>();
    box.setSize(size);
    box.setTrigger(trigger);
    return o;
  }
  static rf::Collider& colliderOf(rf::GameObject& o) { return *o.getComponent<rf::Collider>(); }

  RunStateScope runState;  // first made, last gone: outlives the world
  rf::SettingsStore store;
  rf::Input in;
  rf::World world;
};

}  // namespace rftest
