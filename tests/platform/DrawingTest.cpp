/*
 * These tests check how a frame's draw list is built from the components of a world, and how
 * cameras map world points to pixels. The fixture installs an input with a 1920 by 1080 screen and
 * creates a tagged camera; tests then add drawable components, run a frame through draw() and
 * inspect the resulting list. That list belongs to the world's DrawSystem and is refilled by later
 * frames, so a reference to it shows the latest frame and item pointers should not be kept across
 * frames. Picture names go through the static PictureCatalogue, which the last test exercises with
 * its own world, temporary art files and scene text.
 */
#include "platform/Drawing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/DataFile.h"
#include "platform/Input.h"
#include "platform/Ui.h"

using namespace rf;

namespace {

// Time step in seconds passed to the world for one frame, that is 60 frames per second.
constexpr double kFrame = 1.0 / 60.0;

// A world with its own input (screen size) and a main camera at the origin.
class DrawingTest : public ::testing::Test {
 protected:
  // The input is installed globally by pointer and the screen size is set before any frame runs,
  // because the camera's aspect and the pixel conversions depend on it. 1920 / 1080 gives the 16:9
  // view that the expected values in the tests are built on.
  void SetUp() override {
    installInput(&input);
    input.setScreenSize(1920, 1080);
    GameObject& c = world.createObject("Main Camera");
    c.setTag("MainCamera");
    camera = &c.addComponent<Camera>();
  }
  // Runs before the fixture's members are destroyed, so the global input pointer is cleared while
  // the object it points to still exists.
  void TearDown() override { installInput(nullptr); }

  // Position is set through setPosition after the parent is attached, so `at` is a world position
  // even under a scaled parent. The returned reference lasts only as long as the sprite's game
  // object.
  Sprite& sprite(const char* name, Vec2 at, int order = 0, GameObject* parent = nullptr) {
    GameObject& o = world.createObject(name, parent);
    o.transform().setPosition({at.x, at.y, 0});
    auto& s = o.addComponent<Sprite>();
    s.sortingOrder = order;
    return s;
  }

  // Runs one whole frame and returns the system's own list, not a copy. Calling it again changes
  // what an earlier returned reference shows.
  const DrawList& draw() {
    world.frame(kFrame);
    return world.system<DrawSystem>()->drawList();
  }

  // The items a component made, in painting order.
  static std::vector<const DrawItem*> itemsOf(const DrawList& l, const Drawable& d) {
    // Matches items to the component by draw sequence, since items carry no pointer back that the
    // tests could compare. The pointers lead into the list's storage, so use them before the next
    // draw().
    std::vector<const DrawItem*> out;
    for (const DrawItem& it : l.items())
      if (it.sequence == d.drawSequence()) out.push_back(&it);
    return out;
  }

  // Declared before the world so that it is destroyed after it; members go in reverse order of
  // declaration.
  Input input;
  World world;
  // Owned by the world. It dangles once a test destroys the camera's game object.
  Camera* camera = nullptr;
};

TEST_F(DrawingTest, PaintsWorldBySortingOrderWithCreationOrderForTiesThenUi) {
  // A UI image first and with the lowest order: UI still paints after the world.
  GameObject& hud = world.createObject("Hud");
  hud.addComponent<UiRect>();
  hud.getComponent<UiRect>()->sortingOrder = -50;
  auto& image = hud.addComponent<UiImage>();

  Sprite& a = sprite("a", {0, 0}, 2);
  Sprite& b = sprite("b", {0, 0}, 0);
  Sprite& c = sprite("c", {0, 0}, 2);
  Sprite& d = sprite("d", {0, 0}, -1);
  Sprite& e = sprite("e", {0, 0}, 0);
  // Disabling and enabling changes the order of the engine's hook list, not
  // the painting order.
  a.setEnabled(false);
  a.setEnabled(true);

  const DrawList& l = draw();
  std::vector<uint32_t> got;
  for (const DrawItem& it : l.items()) got.push_back(it.sequence);
  // Sorted by order: d has -1, then b and e share 0, then a and c share 2. Ties fall back to
  // creation, so b precedes e and a precedes c although a was re-enabled last. The image closes
  // the list despite its -50, because the layer counts before the sorting order.
  EXPECT_EQ(got, (std::vector<uint32_t>{d.drawSequence(), b.drawSequence(), e.drawSequence(),
                                        a.drawSequence(), c.drawSequence(), image.drawSequence()}));
  EXPECT_EQ(l.items().back().layer, DrawLayer::Ui);
}

TEST_F(DrawingTest, WorldItemsOutsideTheViewAreLeftOut) {
  // The view: 16:9 around the origin, 10 high, x from -8.89 to 8.89.
  struct Case {
    const char* name;
    Vec2 at;
    Vec2 size;
    float rotation;
    bool listed;
  };
  // The edge cases sit close to the limit of 8.89: a unit sprite at x 9.2 starts at 8.7 and is
  // listed, one at 9.5 starts at 9.0 and is not. The long one spans -20 to -8, so its centre is
  // outside but its end is inside. The thin bar covers y 5.7 to 5.9 unrotated, above the top at 5;
  // turned by 90 degrees it reaches from 3.8 to 7.8, so culling has to take rotation into account.
  const Case cases[] = {
      {"centre", {0, 0}, {1, 1}, 0, true},
      {"overlapping the right edge", {9.2f, 0}, {1, 1}, 0, true},
      {"just past the right edge", {9.5f, 0}, {1, 1}, 0, false},
      {"far left", {-30, 0}, {1, 1}, 0, false},
      {"above", {0, 5.6f}, {1, 1}, 0, false},
      {"long one reaching in from the left", {-14, 0}, {12, 1}, 0, true},
      {"thin bar past the top, turned upright into view", {0, 5.8f}, {4, 0.2f}, 90, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sprite& s = sprite(c.name, c.at);
    s.size = c.size;
    s.transform().setRotation(c.rotation);
    EXPECT_EQ(itemsOf(draw(), s).size(), c.listed ? 1u : 0u);
    world.destroyImmediate(s.gameObject());
  }

  // A beam whose ends are both outside the view still crosses it.
  GameObject& beam = world.createObject("Laser");
  auto& line = beam.addComponent<LineRenderer>();
  line.setPosition(0, {-20, 1, 0});
  line.setPosition(1, {20, 1, 0});
  EXPECT_EQ(itemsOf(draw(), line).size(), 1u);
  // Now both ends lie left of -8.89, so the segment from -20 to -12 no longer touches the view.
  line.setPosition(1, {-12, 1, 0});
  EXPECT_EQ(itemsOf(draw(), line).size(), 0u);

  // Without any camera, no world item is listed; UI still is.
  Sprite& s = sprite("s", {0, 0});
  GameObject& label = world.createObject("Label");
  label.addComponent<UiRect>();
  label.addComponent<UiImage>();
  // From here on the fixture's camera pointer must not be used. The sprite at the origin would be
  // in view if a camera existed, so its absence comes from the missing camera alone.
  world.destroyImmediate(camera->gameObject());
  const DrawList& l = draw();
  EXPECT_FALSE(l.hasCamera());
  EXPECT_TRUE(itemsOf(l, s).empty());
  ASSERT_EQ(l.items().size(), 1u);
  EXPECT_EQ(l.items()[0].layer, DrawLayer::Ui);
}

// Covers the separate ways to leave a sprite out: its own visible flag, a disabled component, and
// an inactive parent, whose state reaches down to the child. All sit at the origin, so culling
// cannot be the reason they are missing.
TEST_F(DrawingTest, HiddenDisabledAndSwitchedOffAreNotPainted) {
  Sprite& hidden = sprite("hidden", {0, 0});
  hidden.visible = false;
  Sprite& disabled = sprite("disabled", {0, 0});
  disabled.setEnabled(false);
  GameObject& parent = world.createObject("parent");
  Sprite& child = sprite("child", {0, 0}, 0, &parent);
  parent.setActive(false);
  Sprite& shown = sprite("shown", {0, 0});
  const DrawList& l = draw();
  ASSERT_EQ(l.items().size(), 1u);
  EXPECT_EQ(l.items()[0].sequence, shown.drawSequence());
  (void)child;
}

// Width is size times own scale times parent scale, and the lower left corner is the position
// minus pivot times that extent. For "size and own scale": 1.5 * 2 = 3 wide and 2 * 0.5 = 1 high,
// so x = 2 - 0.5 * 3 = 0.5 and y = 1 - 0.5 * 1 = 0.5. With scale -1 and the pivot at the left, the
// sprite extends from 2 back to 0; the rect keeps a positive width and the mirroring moves into
// flipX.
TEST_F(DrawingTest, SpriteRectComesFromPositionScaleSizeAndPivot) {
  struct Case {
    const char* name;
    Vec3 parentScale;
    Vec3 scale;
    Vec2 size;
    Vec2 pivot;
    Rect rect;  // with the object at (2, 1)
    bool flipX;
  };
  const Case cases[] = {
      {"unit", {1, 1, 1}, {1, 1, 1}, {1, 1}, {0.5f, 0.5f}, {1.5f, 0.5f, 1, 1}, false},
      {"size and own scale", {1, 1, 1}, {2, 0.5f, 1}, {1.5f, 2}, {0.5f, 0.5f}, {0.5f, 0.5f, 3, 1}, false},
      {"parent scale multiplies", {2, 2, 1}, {1.5f, 1, 1}, {1, 1}, {0.5f, 0.5f}, {0.5f, 0, 3, 2}, false},
      {"pivot at the lower left", {1, 1, 1}, {1, 1, 1}, {2, 1}, {0, 0}, {2, 1, 2, 1}, false},
      {"negative scale mirrors about the position", {1, 1, 1}, {-1, 1, 1}, {2, 1}, {0, 0}, {0, 1, 2, 1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& parent = world.createObject("parent");
    // Set before the child is placed, so that the child's world position is worked out against the
    // final parent scale.
    parent.transform().setLocalScale(c.parentScale);
    Sprite& s = sprite("s", {2, 1}, 0, &parent);
    s.transform().setLocalScale(c.scale);
    s.size = c.size;
    s.pivot = c.pivot;
    s.transform().setPosition({2, 1, 0});
    std::vector<const DrawItem*> items = itemsOf(draw(), s);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FLOAT_EQ(items[0]->rect.x, c.rect.x);
    EXPECT_FLOAT_EQ(items[0]->rect.y, c.rect.y);
    EXPECT_FLOAT_EQ(items[0]->rect.w, c.rect.w);
    EXPECT_FLOAT_EQ(items[0]->rect.h, c.rect.h);
    EXPECT_EQ(items[0]->flipX, c.flipX);
    // The origin stays at the object's position whatever the pivot; in the lower left pivot case
    // it is the rect's corner, not its centre.
    EXPECT_EQ(items[0]->origin, (Vec2{2, 1}));
    EXPECT_EQ(s.worldRect(), items[0]->rect);
    world.destroyImmediate(parent);
  }
}

// One component of each world kind, with sorting orders -10, 0 and 5, so the items can be checked
// by index: picture, sprite, line.
TEST_F(DrawingTest, ItemsCarryWhatTheBackEndPaints) {
  PictureCatalogue::add("fundo");
  GameObject& bg = world.createObject("Fundo");
  bg.transform().setLocalScale({20, 10, 1});
  auto& rep = bg.addComponent<RepeatingPicture>();
  rep.picture.value = "fundo";
  rep.sortingOrder = -10;
  rep.tiling = {2, 1};
  Sprite& hero = sprite("Player", {1, 2});
  hero.tint = {1, 0, 0, 1};
  hero.flipX = true;
  hero.transform().setRotation(30);
  GameObject& beam = world.createObject("Laser");
  auto& line = beam.addComponent<LineRenderer>();
  line.width = 0.3f;
  line.sortingOrder = 5;
  line.setPosition(0, {1, 1, 0});
  line.setPosition(1, {4, 3, 0});
  line.setPosition(2, {9, 9, 9});  // a line has two points; others are ignored

  draw();
  // Set between two frames: the second list must carry the new offset while the rect stays centred
  // on the unmoved object, 20 by 10 from (-10, -5).
  rep.setOffset({0.75f, 0});  // the logic moves the texture, not the object
  const DrawList& l = draw();
  ASSERT_EQ(l.items().size(), 3u);
  const DrawItem& r = l.items()[0];
  EXPECT_EQ(r.kind, DrawKind::Repeating);
  EXPECT_EQ(PictureCatalogue::name(r.picture), "fundo");
  EXPECT_EQ(r.textureOffset, (Vec2{0.75f, 0}));
  EXPECT_EQ(r.tiling, (Vec2{2, 1}));
  EXPECT_EQ(r.rect, (Rect{-10, -5, 20, 10}));

  const DrawItem& s = l.items()[1];
  EXPECT_EQ(s.kind, DrawKind::Sprite);
  EXPECT_EQ(s.picture, 0u);  // no picture: a plain rectangle
  EXPECT_EQ(s.tint, (Color{1, 0, 0, 1}));
  EXPECT_TRUE(s.flipX);
  EXPECT_FLOAT_EQ(s.rotation, 30);

  const DrawItem& b = l.items()[2];
  EXPECT_EQ(b.kind, DrawKind::Line);
  EXPECT_EQ(b.from, (Vec2{1, 1}));
  EXPECT_EQ(b.to, (Vec2{4, 3}));
  EXPECT_FLOAT_EQ(b.width, 0.3f);
  // The third setPosition must not have overwritten the end point either.
  EXPECT_EQ(line.position(1), (Vec3{4, 3, 0}));
}

// One row of the camera test. The viewport is given in fractions of the screen, and pixels count
// from the bottom left with y going up.
struct ViewportCase {
  const char* name;
  int screenW, screenH;
  Rect viewport;
  float fixedAspect;  // 0: follow the viewport
  Vec2 cameraAt;
  Rect pixels;        // expected viewport in pixels
  Vec2 world, pixel;  // a world point and where it lands
};

// For the letterboxed screen, 0.125 * 768 = 96 and 0.75 * 768 = 576, and 1024 / 576 is again 16:9.
// The world's top right (8.89, 5) therefore lands on x 1024 and y 96 + 576 = 672. In the moved
// camera case, (10, -3) is 5 below the camera at (10, 2), which is the bottom edge, y 0.
TEST_F(DrawingTest, CameraViewFillsItsViewportOnTheScreen) {
  const ViewportCase cases[] = {
      {"16:9 full screen, centre", 1920, 1080, {0, 0, 1, 1}, 0, {0, 0}, {0, 0, 1920, 1080}, {0, 0}, {960, 540}},
      {"16:9 full screen, top right corner",
       1920,
       1080,
       {0, 0, 1, 1},
       0,
       {0, 0},
       {0, 0, 1920, 1080},
       {80.0f / 9, 5},
       {1920, 1080}},
      {"16:9 full screen, moved camera",
       1920,
       1080,
       {0, 0, 1, 1},
       0,
       {10, 2},
       {0, 0, 1920, 1080},
       {10, -3},
       {960, 0}},
      {"1024x768 letterboxed, centre",
       1024,
       768,
       {0, 0.125f, 1, 0.75f},
       16.0f / 9,
       {0, 0},
       {0, 96, 1024, 576},
       {0, 0},
       {512, 384}},
      {"1024x768 letterboxed, top right",
       1024,
       768,
       {0, 0.125f, 1, 0.75f},
       16.0f / 9,
       {0, 0},
       {0, 96, 1024, 576},
       {80.0f / 9, 5},
       {1024, 672}},
      {"1024x768 letterboxed, bottom left",
       1024,
       768,
       {0, 0.125f, 1, 0.75f},
       16.0f / 9,
       {0, 0},
       {0, 96, 1024, 576},
       {-80.0f / 9, -5},
       {0, 96}},
      {"2400x1080 pillarboxed, right edge",
       2400,
       1080,
       {0.1f, 0, 0.8f, 1},
       0,
       {0, 0},
       {240, 0, 1920, 1080},
       {80.0f / 9, 0},
       {2160, 540}},
  };
  for (const ViewportCase& c : cases) {
    SCOPED_TRACE(c.name);
    input.setScreenSize(c.screenW, c.screenH);
    camera->viewport = c.viewport;
    // The camera is shared by all rows, so a row without a fixed aspect has to undo the one an
    // earlier row set.
    if (c.fixedAspect > 0)
      camera->setAspect(c.fixedAspect);
    else
      camera->resetAspect();
    camera->transform().setPosition({c.cameraAt.x, c.cameraAt.y, -10});

    const DrawList& l = draw();
    Rect px = l.viewportPixels();
    EXPECT_NEAR(px.x, c.pixels.x, 1e-3);
    EXPECT_NEAR(px.y, c.pixels.y, 1e-3);
    EXPECT_NEAR(px.w, c.pixels.w, 1e-3);
    EXPECT_NEAR(px.h, c.pixels.h, 1e-3);
    EXPECT_NEAR(l.aspect(), 16.0f / 9, 1e-4);
    // The list, the camera and the input's free function must agree on the same mapping, and the
    // way back from pixel to world has to return the starting point. Otherwise painting and
    // pointer handling would drift apart.
    Vec2 p = l.worldToPixel(c.world);
    EXPECT_NEAR(p.x, c.pixel.x, 1e-2);
    EXPECT_NEAR(p.y, c.pixel.y, 1e-2);
    Vec2 q = camera->worldToScreen(c.world);
    EXPECT_NEAR(q.x, c.pixel.x, 1e-2);
    EXPECT_NEAR(q.y, c.pixel.y, 1e-2);
    Vec2 w = camera->screenToWorld(c.pixel);
    EXPECT_NEAR(w.x, c.world.x, 1e-3);
    EXPECT_NEAR(w.y, c.world.y, 1e-3);
    // The same conversion as Input's, which the logic uses for the pointer.
    Vec2 viaInput = rf::screenToWorld(c.pixel, camera->view());
    EXPECT_NEAR(viaInput.x, c.world.x, 1e-3);
    EXPECT_NEAR(viaInput.y, c.world.y, 1e-3);
  }
}

TEST_F(DrawingTest, MainCameraIsTheTaggedOneElseTheFirstLive) {
  GameObject& other = world.createObject("Other");
  auto& second = other.addComponent<Camera>();
  // The tagged camera was created first; tag another one and untag the first.
  EXPECT_EQ(Camera::main(), camera);
  camera->gameObject().setTag("Untagged");
  other.setTag("MainCamera");
  EXPECT_EQ(Camera::main(), &second);
  other.setTag("Untagged");
  EXPECT_EQ(Camera::main(), camera);  // none tagged: the first live one
  // An inactive object's camera no longer counts as live, so the choice moves on to the next one,
  // and to null when none is left.
  camera->gameObject().setActive(false);
  EXPECT_EQ(Camera::main(), &second);
  other.setActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

// Checks by address and capacity that repeated frames with the same content size do not reallocate
// the items, the text or the hit targets. The sprites sit at x 0 to 7, inside the view, so all 40
// are listed in every frame.
TEST_F(DrawingTest, SteadyFramesReuseTheListStorage) {
  for (int i = 0; i < 40; ++i) sprite("s", {static_cast<float>(i % 8), 0}, i % 3);
  GameObject& hud = world.createObject("Hud");
  hud.addComponent<UiRect>();
  auto& label = hud.addComponent<Text>();
  label.text = "x0";

  const DrawList& l = draw();
  // A second frame lets the buffers settle before their addresses are recorded.
  draw();
  const DrawItem* items = l.items().data();
  size_t capacity = l.items().capacity();
  // The label is the only UI item, so it is painted last and back() finds it.
  const char* text = l.text(l.items().back()).data();
  const HitTarget* hits = world.system<DrawSystem>()->hitTargets().data();
  for (int i = 0; i < 30; ++i) {
    label.text = "x" + std::to_string(i % 10);  // the counter changes, its length does not
    draw();
    ASSERT_EQ(l.items().data(), items);
    ASSERT_EQ(l.items().capacity(), capacity);
    ASSERT_EQ(l.text(l.items().back()).data(), text);
    ASSERT_EQ(world.system<DrawSystem>()->hitTargets().data(), hits);
  }
  // The last pass has i = 29, so the text is "x9"; this shows the reused storage holds fresh
  // content.
  EXPECT_EQ(l.text(l.items().back()), "x9");
}

// With item building switched off, a frame still resolves the camera and the UI hit targets, so
// buttons can be found under the pointer without anything to paint. Switching it back on restores
// the full list.
TEST_F(DrawingTest, WithoutItemsOnlyTheUisHitTargetsAreBuilt) {
  sprite("s", {0, 0});
  GameObject& band = world.createObject("Band");
  band.addComponent<LineRenderer>().setPosition(1, {1, 1, 0});
  world.createObject("Back").addComponent<RepeatingPicture>();
  GameObject& hud = world.createObject("Hud");
  hud.addComponent<UiRect>();
  auto& button = hud.addComponent<Button>();
  auto& image = hud.addComponent<UiImage>();

  DrawSystem& ds = *world.system<DrawSystem>();
  ASSERT_TRUE(ds.buildsItems());
  // The two values are initialised in order, so the hit targets are counted after draw() has built
  // them.
  const size_t all = draw().items().size(), targets = ds.hitTargets().size();
  ASSERT_EQ(itemsOf(draw(), image).size(), 1u);
  ds.setBuildsItems(false);
  const DrawList& l = draw();
  EXPECT_TRUE(l.items().empty());
  EXPECT_TRUE(l.hasCamera());
  EXPECT_EQ(ds.hitTargets().size(), targets);
  // The centre of the 1920 by 1080 screen, where the button's rect lies.
  EXPECT_EQ(Ui::buttonAt({960, 540}), &button);

  ds.setBuildsItems(true);
  EXPECT_EQ(draw().items().size(), all);
}

// The list must hold its own copy of the characters. If it only pointed into the label, the longer
// text or the destroyed object would show through in the final check.
TEST_F(DrawingTest, ListOwnsItsTextAfterTheLogicMovesOn) {
  GameObject& hud = world.createObject("Hud");
  hud.addComponent<UiRect>();
  auto& label = hud.addComponent<Text>();
  label.text = "152MS X3";
  const DrawList& l = draw();
  // The back end paints after the frame; by then the logic may have changed
  // or destroyed the label.
  label.text = std::string(200, '#');
  world.destroyImmediate(hud);
  ASSERT_EQ(l.items().size(), 1u);
  EXPECT_EQ(l.text(l.items()[0]), "152MS X3");
}

// Uses no fixture, since it needs neither a screen nor a camera, but a world with an asset root. A
// file art/moeda.txt makes the name "moeda" known; the .png beside it adds no name of its own.
TEST(PictureCatalogueTest, KnowsArtFilesAndNamesAddedInCodeAndChecksSceneData) {
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / "rf_art_catalogue";
  // Clears what an interrupted earlier run may have left, so the folder holds just the files
  // written here.
  fs::remove_all(root);
  fs::create_directories(root / "art");
  // The temporary stream closes at the end of the statement, so the file is complete before
  // setAssetRoot is called.
  std::ofstream(root / "art" / "moeda.txt") << "picture";
  std::ofstream(root / "art" / "moeda.png") << "not a picture description";

  World world;
  world.setAssetRoot(root.string());
  EXPECT_TRUE(PictureCatalogue::has("moeda"));
  EXPECT_FALSE(PictureCatalogue::has("moeda.png"));
  EXPECT_FALSE(PictureCatalogue::has("nave"));
  PictureCatalogue::add("nave");
  EXPECT_TRUE(PictureCatalogue::has("nave"));
  EXPECT_EQ(PictureCatalogue::id("moeda"), PictureCatalogue::id("moeda"));
  EXPECT_NE(PictureCatalogue::id("moeda"), PictureCatalogue::id("nave"));
  EXPECT_EQ(PictureCatalogue::id(""), 0u);

  std::vector<GameObject*> roots;
  std::string error;
  // Known picture and well-formed values: the build succeeds, and the size and viewport arrays
  // arrive in the component fields.
  EXPECT_TRUE(buildSceneText(world, R"({"objects": [{"name": "Coin", "components": [
      {"type": "Sprite", "picture": "moeda", "sortingOrder": 3, "size": [0.5, 0.5]},
      {"type": "Camera", "viewport": [0, 0.125, 1, 0.75], "orthographicSize": 6}]}]})",
                             "ok.json", roots, error))
      << error;
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_EQ(roots[0]->getComponent<Sprite>()->size, (Vec2{0.5f, 0.5f}));
  EXPECT_EQ(roots[0]->getComponent<Camera>()->viewport, (Rect{0, 0.125f, 1, 0.75f}));
  roots.clear();
  // "moedas" is one letter away from the known name. An unknown picture fails the build, and the
  // error has to contain the name so that a scene's author can find it.
  EXPECT_FALSE(buildSceneText(world, R"({"objects": [{"name": "Coin", "components": [
      {"type": "Sprite", "picture": "moedas"}]}]})",
                              "bad.json", roots, error));
  EXPECT_NE(error.find("moedas"), std::string::npos) << error;
  // A viewport needs four numbers; with three the build fails and the error names the key.
  EXPECT_FALSE(buildSceneText(world, R"({"objects": [{"name": "Cam", "components": [
      {"type": "Camera", "viewport": [0, 0, 1]}]}]})",
                              "bad.json", roots, error));
  EXPECT_NE(error.find("viewport"), std::string::npos) << error;
  fs::remove_all(root);
}

}  // namespace
