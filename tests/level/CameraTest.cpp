// The view of the run: the 16:9 viewport, the followers of the character and
// the scrolling background layers.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "LevelFixture.h"
#include "level/AspectCamera.h"
#include "level/Movimentar.h"
#include "level/loopScene.h"
#include "platform/Drawing.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "platform/SettingsStore.h"
#include "platform/World.h"
#include "run/PlayerController.h"
#include "support/RunStateScope.h"

using namespace rf;
using leveltest::makeObject;

namespace {

// Every frame steps the world by this much, so frame counts read as time: 60 frames are one
// second.
constexpr double kFrame = 1.0 / 60;

void expectRect(const Rect& got, const Rect& want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.w, want.w, 1e-4f);
  EXPECT_NEAR(got.h, want.h, 1e-4f);
}

// The input is installed by pointer for the world to read, so it is set before anything is created
// and withdrawn in TearDown while the member still exists.
class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installInput(&input);
    input.setScreenSize(1920, 1080);
  }
  void TearDown() override { installInput(nullptr); }

  // A main camera whose AspectCamera is created on the current screen.
  AspectCamera& aspectCamera(Vec3 at = {}) {
    GameObject& o = makeObject(world, "Main Camera", at);
    o.setTag("MainCamera");
    // Switched off while it is put together, so that AspectCamera wakes at setActive(true), with
    // the Camera already beside it and the test's screen size set. The followers and the
    // background below are built the same way.
    o.setActive(false);
    cam = &o.addComponent<Camera>();
    auto& a = o.addComponent<AspectCamera>();
    o.setActive(true);
    return a;
  }

  rftest::RunStateScope runState;  // first made, last gone: outlives the world
  Input input;
  World world;
  // The camera made by the latest aspectCamera() call. The world owns it, so the pointer is stale
  // once that object is destroyed, and it stays null in tests that never call the helper.
  Camera* cam = nullptr;
};

// ---------------------------------------------------------------- viewport

TEST_F(CameraTest, TheViewportIsTheLargestCentred16By9RectangleOfTheScreen) {
  struct Case {
    int w, h;
    Rect viewport;
  };
  // Viewports are fractions of the screen. At 2400x1080 a 16:9 picture of full height is 1920
  // wide: 1920 / 2400 = 0.8, and the remaining 0.2 is split into 0.1 on each side. At 1080x1920
  // the full width gives a height of 607.5: 607.5 / 1920 = 0.316406, which leaves 0.341797 above
  // and below.
  const Case cases[] = {
      {1920, 1080, {0, 0, 1, 1}},  // exactly 16:9: the full screen
      {1280, 720, {0, 0, 1, 1}},
      {2400, 1080, {0.1f, 0, 0.8f, 1}},              // wider: bars left and right
      {2340, 1080, {0.0897436f, 0, 0.8205128f, 1}},  // 19.5:9
      {1440, 1080, {0, 0.125f, 1, 0.75f}},           // narrower: bars above and below
      {1024, 768, {0, 0.125f, 1, 0.75f}},            // 4:3
      {1080, 1920, {0, 0.341797f, 1, 0.316406f}},    // a phone held upright
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    input.setScreenSize(c.w, c.h);
    AspectCamera& a = aspectCamera();
    expectRect(cam->viewport, c.viewport);
    EXPECT_EQ(a.ScreenSizeX, c.w);
    EXPECT_EQ(a.ScreenSizeY, c.h);
    // Whatever the screen, the picture shown is 16:9.
    const Rect px = cam->pixelRect();
    EXPECT_NEAR(px.w / px.h, 16.0f / 9.0f, 1e-3f);
    // Gone before the next case, so only one object at a time carries the MainCamera tag.
    world.destroyImmediate(a.gameObject());
  }
}

TEST_F(CameraTest, OnA4By3ScreenTheDrawnPictureLeavesBarsAboveAndBelow) {
  input.setScreenSize(1024, 768);
  aspectCamera();
  // The draw list is read after a frame has run, since that is when the picture is put together.
  world.frame(kFrame);
  const DrawList& list = world.system<DrawSystem>()->drawList();
  ASSERT_TRUE(list.hasCamera());
  expectRect(list.viewportPixels(), {0, 96, 1024, 576});  // 0.125 of 768 above and below
  // The canvas keeps its 1920x1080 layout units although the viewport is only 1024x576 pixels, a
  // scale of 1.875 on both axes. Laid out on the whole 4:3 screen it would have another shape.
  EXPECT_NEAR(list.canvas().size().x, 1920, 0.5f) << "the HUD lays out in the 16:9 area";
  EXPECT_NEAR(list.canvas().size().y, 1080, 0.5f);
}

TEST_F(CameraTest, TheFitRunsOnceAndAgainOnlyWhenAskedOnANewSize) {
  input.setScreenSize(2400, 1080);
  AspectCamera& a = aspectCamera();
  const Rect wide{0.1f, 0, 0.8f, 1};
  expectRect(cam->viewport, wide);

  // The same size again does nothing, not even undo a change made since.
  cam->viewport = {0.2f, 0.2f, 0.5f, 0.5f};
  // The odd viewport set above serves as a marker: a second fit would bring back the wide one.
  // RescaleCamera tells by ScreenSizeX and ScreenSizeY, the size it last fitted, whether there is
  // anything to do.
  a.RescaleCamera();
  expectRect(cam->viewport, {0.2f, 0.2f, 0.5f, 0.5f});
  // Put back by hand, because the call above rightly did not, and the next check compares against
  // it.
  cam->viewport = wide;

  // A new screen size after creation leaves the viewport as fitted.
  input.setScreenSize(1024, 768);
  for (int f = 0; f < 10; ++f) world.frame(kFrame);
  expectRect(cam->viewport, wide);
  EXPECT_EQ(a.ScreenSizeX, 2400);

  // Asking again fits the new size.
  a.RescaleCamera();
  expectRect(cam->viewport, {0, 0.125f, 1, 0.75f});
  EXPECT_EQ(a.ScreenSizeX, 1024);
  EXPECT_EQ(a.ScreenSizeY, 768);
}

// ---------------------------------------------------------------- followers

TEST_F(CameraTest, AFollowerKeepsItsSideDistanceAndItsOwnHeightAndDepth) {
  // The character has to exist before the rig wakes, since the follower finds it and measures the
  // distance at that moment.
  GameObject& player = makeObject(world, "Player", {0, 0.7f, 0});
  aspectCamera();
  GameObject& rig = makeObject(world, "Movimentar", {6, 3.6f, -10});
  rig.setActive(false);
  auto& m = rig.addComponent<Movimentar>();
  rig.setActive(true);
  EXPECT_FLOAT_EQ(m.diferenca, 6);
  EXPECT_TRUE(m.player == &player);
  EXPECT_TRUE(m.objetoAtual == &rig);
  EXPECT_TRUE(cam->hasFixedAspect());
  EXPECT_NEAR(cam->aspect(), 16.0f / 9.0f, 1e-5f);

  struct Step {
    Vec3 player;  // where the character is at the next frame
  };
  // Running, jumping, standing on a raised row, falling back, standing still.
  const Step steps[] = {{{3, 0.7f, 0}},  {{4.5f, 4, 0}},  {{8, 5.8f, 1}},
                        {{12, 0.7f, 0}}, {{12, 0.7f, 0}}, {{-20, -3, 0}}};
  // Only x is taken from the character, in the same frame and in both directions: x -20 puts the
  // rig at -14. Height 3.6 and depth -10 stay, even in the step where the character's own z is 1.
  for (const Step& s : steps) {
    player.transform().setPosition(s.player);
    world.frame(kFrame);
    const Vec3 want{s.player.x + 6, 3.6f, -10};
    EXPECT_EQ(rig.transform().position(), want) << "player at x " << s.player.x << " y " << s.player.y;
    EXPECT_EQ(m.vet, want);
  }
}

TEST_F(CameraTest, AFollowerMeasuresItsDistanceWhereverItStarts) {
  struct Case {
    float playerX, ownX, diferenca;
  };
  // The distance is the follower's x minus the character's, sign included: 4 - 10 = -6 keeps it
  // behind, so when the character moves on to 110 the follower stands at 104.
  for (Case c : {Case{0, 6, 6}, Case{10, 4, -6}, Case{-3, -3, 0}, Case{2.5f, 40, 37.5f}}) {
    GameObject& player = makeObject(world, "Player", {c.playerX, 1, 0});
    GameObject& o = makeObject(world, "Spawner", {c.ownX, 7, 0});
    o.setActive(false);
    auto& m = o.addComponent<Movimentar>();
    o.setActive(true);
    EXPECT_FLOAT_EQ(m.diferenca, c.diferenca);
    player.transform().setPosition({c.playerX + 100, 1, 0});
    world.frame(kFrame);
    EXPECT_FLOAT_EQ(o.transform().position().x, c.playerX + 100 + c.diferenca);
    EXPECT_FLOAT_EQ(o.transform().position().y, 7);
    // Both go before the next case, whose follower must find the new Player and not this one.
    world.destroyImmediate(o);
    world.destroyImmediate(player);
  }
}

// There is no main camera here either, so waking and updating must both cope with an empty world.
TEST_F(CameraTest, AFollowerWithoutACharacterStaysPut) {
  GameObject& o = makeObject(world, "Spawner", {5, 2, 0});
  o.setActive(false);
  o.addComponent<Movimentar>();
  o.setActive(true);
  for (int f = 0; f < 5; ++f) world.frame(kFrame);
  EXPECT_EQ(o.transform().position(), (Vec3{5, 2, 0}));
}

// ---------------------------------------------------------------- background

class BackgroundTest : public CameraTest {
 protected:
  loopScene& background(float speed0, float speed1) {
    GameObject& far = makeObject(world, "Fundo Longe", {});
    layer0 = &far.addComponent<RepeatingPicture>();
    GameObject& near = makeObject(world, "Fundo Perto", {});
    layer1 = &near.addComponent<RepeatingPicture>();
    layer0->offset = {0.3f, 0.7f};  // whatever the data said, creation starts at 0
    layer1->offset = {5, 1};
    GameObject& o = makeObject(world, "Fundo", {});
    o.setActive(false);
    auto& l = o.addComponent<loopScene>();
    // The layers and speeds are handed over before the object wakes, because waking is what sets
    // the offsets back to 0. A speed belongs to the layer with the same index.
    l.currentMaterial = {Ref<RepeatingPicture>(layer0), Ref<RepeatingPicture>(layer1)};
    l.speed = {speed0, speed1};
    o.setActive(true);
    return l;
  }
  void run(int frames) {
    for (int f = 0; f < frames; ++f) world.frame(kFrame);
  }

  // The pictures of the latest background() call. Destroying the loopScene's object leaves older
  // pictures in the world, where nothing scrolls them any more.
  RepeatingPicture* layer0 = nullptr;
  RepeatingPicture* layer1 = nullptr;
};

TEST_F(BackgroundTest, EachLayerScrollsByItsSpeedTimesTheDistanceRun) {
  struct Case {
    float speed0, speed1, running;
    int frames;
  };
  const Case cases[] = {
      {1, 0.5f, 6, 60},       // 6 units run: offsets 6 and 3
      {0, 0.25f, 6, 120},     // a layer at speed 0 never scrolls
      {0.1f, 0.02f, 10, 90},  // 15 units run
      {2, 1, 3, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed0);
    loopScene& l = background(c.speed0, c.speed1);
    EXPECT_EQ(layer0->offset, (Vec2{0, 0}));
    EXPECT_EQ(layer1->offset, (Vec2{0, 0}));
    PlayerController::SpeedGlobal = c.running;
    run(c.frames);
    // For the third case 10 units a second over 90 frames is 15 units, so the offsets end at 1.5
    // and 0.3.
    const float distance = c.running * static_cast<float>(c.frames * kFrame);
    EXPECT_NEAR(layer0->offset.x, c.speed0 * distance, 1e-3f);
    EXPECT_NEAR(layer1->offset.x, c.speed1 * distance, 1e-3f);
    EXPECT_EQ(layer0->offset.y, 0);
    EXPECT_EQ(layer1->offset.y, 0);
    EXPECT_EQ(l.vec, layer1->offset) << "the last offset applied is the second layer's";
    // SpeedGlobal is static and outlives the destroyed background, so it goes back to 0 before the
    // next one is built.
    PlayerController::SpeedGlobal = 0;
    world.destroyImmediate(l.gameObject());
  }
}

TEST_F(BackgroundTest, TheOffsetWrapsPast20WithoutAVisibleJump) {
  loopScene& l = background(1, 0.5f);
  PlayerController::SpeedGlobal = 6;
  // 6 units a second at speed 1: past 20 after about 3.3 seconds.
  run(198);  // 3.3 s
  EXPECT_NEAR(layer0->offset.x, 19.8f, 1e-3f);
  run(3);  // 3.35 s: 20.1 wrapped
  EXPECT_NEAR(layer0->offset.x, 0.1f, 1e-3f);
  // The running total itself is wrapped, not just the offset handed to the picture, so it cannot
  // grow without limit over a long run.
  EXPECT_NEAR(l.rendereOffset[0], 0.1f, 1e-3f);

  // A minute on: the offsets stay within 0 and 20, and the part of the
  // picture shown (the offset's fraction) advances steadily, frame by frame.
  float previous0 = layer0->offset.x, previous1 = layer1->offset.x;
  for (int f = 0; f < 3600; ++f) {
    world.frame(kFrame);
    for (auto [now, before, speed] :
         {std::tuple{layer0->offset.x, previous0, 1.0f}, std::tuple{layer1->offset.x, previous1, 0.5f}}) {
      ASSERT_GE(now, 0) << "frame " << f;
      ASSERT_LE(now, 20) << "frame " << f;
      // Adding 20 keeps the difference positive across a wrap: from 19.95 to 0.05 gives 0.1, the
      // normal step of the first layer. As 20 is a whole number of pictures, it drops out of the
      // fraction and hides no jump.
      float step = std::fmod(now - before + 20, 1.0f);
      ASSERT_NEAR(step, speed * 6 * kFrame, 1e-3f) << "frame " << f;
    }
    previous0 = layer0->offset.x;
    previous1 = layer1->offset.x;
  }
}

TEST_F(BackgroundTest, TheLayersHoldStillWhileTheCharacterStandsOrTheGameIsPaused) {
  background(1, 0.5f);
  PlayerController::SpeedGlobal = 6;
  run(30);
  const Vec2 at0 = layer0->offset, at1 = layer1->offset;
  ASSERT_GT(at0.x, 0);

  // Two separate ways to stand still: here time runs but the speed is 0, further down the speed is
  // 6 but time is stopped. The offsets are compared exactly, since no distance at all may be
  // added.
  PlayerController::SpeedGlobal = 0;
  run(60);
  EXPECT_EQ(layer0->offset, at0);
  EXPECT_EQ(layer1->offset, at1);

  PlayerController::SpeedGlobal = 6;
  setTimeScale(0);
  run(60);
  EXPECT_EQ(layer0->offset, at0);
  EXPECT_EQ(layer1->offset, at1);
  setTimeScale(1);
  // One frame is enough to show that scrolling picks up again from the held offset.
  run(1);
  EXPECT_GT(layer0->offset.x, at0.x);
}

TEST_F(BackgroundTest, MissingLayersOrSpeedsAreLeftAlone) {
  GameObject& far = makeObject(world, "Fundo Longe", {});
  auto& only = far.addComponent<RepeatingPicture>();
  GameObject& o = makeObject(world, "Fundo", {});
  o.setActive(false);
  auto& l = o.addComponent<loopScene>();
  l.currentMaterial = {Ref<RepeatingPicture>(&only)};
  // Three speeds for one layer: the spare ones have no picture to move and must not be used to
  // reach past the end of the layer list. The one layer still runs its 6 units in a second.
  l.speed = {1, 0.5f, 3};
  o.setActive(true);
  PlayerController::SpeedGlobal = 6;
  run(60);
  EXPECT_NEAR(only.offset.x, 6, 1e-3f);
}

// ---------------------------------------------------------------- the game scene

class GameSceneCameraTest : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    installSettings(&store);
  }
  // The store belongs to this derived fixture and is destroyed before the base's world, so its
  // pointer is withdrawn first. Layer collisions and the time scale are global and would otherwise
  // carry over from the loaded scene into later tests.
  void TearDown() override {
    installSettings(nullptr);
    resetLayerCollisions();
    setTimeScale(1);
    CameraTest::TearDown();
  }
  SettingsStore store;
};

TEST_F(GameSceneCameraTest, TheCameraRigFollowsTheRunnerSidewaysOnlyAndTheBackgroundScrolls) {
  // Set before loading, because the scene's camera is fitted once, when it is created.
  input.setScreenSize(1024, 768);
  world.setAssetRoot(RUNFIRE_SOURCE_ASSETS);
  ASSERT_TRUE(world.loadSceneNow("Jogo")) << world.lastError();
  GameObject* player = world.findObject("Player");
  GameObject* rig = world.findObject("Movimentar");
  ASSERT_NE(player, nullptr);
  ASSERT_NE(rig, nullptr);
  EXPECT_EQ(rig->parent(), nullptr) << "the rig is no child of the runner";
  ASSERT_NE(rig->getComponent<Movimentar>(), nullptr);
  Camera* main = Camera::main();
  ASSERT_NE(main, nullptr);
  // The camera hangs on the rig and the loopScene sits on the camera's object, so moving the rig
  // carries view and background together.
  EXPECT_EQ(main->gameObject().parent(), rig);
  expectRect(main->viewport, {0, 0.125f, 1, 0.75f});
  auto* bg = main->gameObject().getComponent<loopScene>();
  ASSERT_NE(bg, nullptr);
  ASSERT_EQ(bg->currentMaterial.size(), 2u);
  ASSERT_TRUE(bg->currentMaterial[0] && bg->currentMaterial[1]);
  EXPECT_LT(bg->speed[0], bg->speed[1]) << "the far layer scrolls slower";

  // Measured in the loaded scene before the run starts, as the baseline for every frame below.
  const float rigY = rig->transform().position().y;
  const float ahead = rig->transform().position().x - player->transform().position().x;
  EXPECT_NEAR(ahead, 6, 1e-4f);

  // The run starts; the runner jumps high and lands again.
  PlayerController* pc = player->getComponent<PlayerController>();
  ASSERT_NE(pc, nullptr);
  pc->Inicio();
  for (int f = 0; f < 180; ++f) {
    // After one second the runner is lifted 4 units in a single step. The rig is checked on each
    // frame, so even a brief rise with the runner would show.
    if (f == 60) player->transform().setPosition(player->transform().position() + Vec3{0, 4, 0});
    world.frame(kFrame);
    ASSERT_NEAR(rig->transform().position().y, rigY, 1e-5f) << "frame " << f;
    ASSERT_NEAR(rig->transform().position().x - player->transform().position().x, ahead, 1e-3f)
        << "frame " << f;
  }
  EXPECT_GT(player->transform().position().x, 10);
  EXPECT_GT(bg->currentMaterial[0]->offset.x, 0);
  // The order of the offsets follows the order of the speeds only until the near layer wraps at
  // 20, so a much longer run could turn this comparison round.
  EXPECT_GT(bg->currentMaterial[1]->offset.x, bg->currentMaterial[0]->offset.x);
}

}  // namespace
