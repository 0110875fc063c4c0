// The painter on a software renderer: where the picture goes, what colour it
// has, which way it faces and what paints over what, read back from pixels.

#ifdef RUNFIRE_HAVE_SDL

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/Drawing.h"
#include "platform/Input.h"
#include "platform/TypeInfo.h"
#include "platform/Ui.h"
#include "platform/World.h"
#include "platform/sdl/SdlPainter.h"
#include "platform/sdl/SdlTestSupport.h"
#include "platform/sdl/SdlTextCache.h"

namespace {

using namespace rf;
using rftest::Rgb;

// Packs red into the top byte and alpha into the lowest, so rgba(255, 0, 0) is 0xFF0000FF. Nothing
// is masked: a component above 255 would spill into the byte of its neighbour.
constexpr uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
  return r << 24 | g << 16 | b << 8 | a;
}

constexpr Rgb kBlack{0, 0, 0};
// The bytes of the clear colour that open() gives the camera as fractions of 255. The two have to
// change together, since tests compare background pixels with this value exactly.
constexpr Rgb kClear{32, 64, 128};
constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0};

// A 2 × 2 picture: red top left, green top right, blue bottom left, yellow bottom right.
constexpr uint32_t kQuarters[4] = {rgba(255, 0, 0), rgba(0, 255, 0), rgba(0, 0, 255), rgba(255, 255, 0)};

// A world whose camera (half height 5, at the origin, clear colour kClear)
// is painted on an offscreen surface of the screen's size.
class PaintTest : public ::testing::Test {
 protected:
  // Comes first in a test, because no member exists before it and the sizes differ from case to
  // case. With a half height of 5 the view is 10 units high, so without bars a 960 × 540 screen
  // has 54 pixels to a unit and a 1280 × 720 one has 72.
  void open(int w, int h) {
    input_.setScreenSize(w, h);
    installInput(&input_);
    screen_ = std::make_unique<rftest::Offscreen>(w, h);
    text_ = std::make_unique<SdlTextCache>(screen_->renderer(), rftest::kTestFont);
    // The painter gets the renderer and the text cache as plain pointers while the fixture keeps
    // ownership, so both have to outlive it.
    painter_ = std::make_unique<SdlPainter>(screen_->renderer(), text_.get());
    world_ = std::make_unique<World>();
    GameObject& c = world_->createObject("Main Camera");
    c.setTag("MainCamera");
    camera_ = &c.addComponent<Camera>();
    camera_->clearColor = {32 / 255.0f, 64 / 255.0f, 128 / 255.0f, 1};
  }
  // Takes things down from user to used: the world, the painter, the cache it points to, and then
  // the installed input, which is a member of this fixture and would be left dangling. The surface
  // is not reset here, so its renderer is still there while the painter and the cache go.
  void TearDown() override {
    world_.reset();
    painter_.reset();
    text_.reset();
    installInput(nullptr);
  }

  // Expects w × h pixels for each frame, one frame after another. A failed ASSERT here returns
  // from this helper only: the test is marked failed but carries on without the picture.
  void addPicture(const char* name, int w, int h, const uint32_t* px, int frames = 1, float fps = 0) {
    SdlPainter::Picture p;
    p.width = w, p.height = h, p.frames = frames, p.rgba = px, p.framesPerSecond = fps;
    std::string error;
    ASSERT_TRUE(painter_->addPicture(name, p, &error)) << error;
  }
  // The world owns the object; the reference lets a test set the picture, flips or order before
  // the first paint(). The position is the centre of the rectangle, and the default tint leaves a
  // picture's colours unchanged, which the facing test relies on.
  Sprite& sprite(const char* name, Vec2 at, Vec2 size, Color tint = {}) {
    GameObject& o = world_->createObject(name);
    o.transform().setPosition({at.x, at.y, 0});
    auto& s = o.addComponent<Sprite>();
    s.size = size;
    s.tint = tint;
    return s;
  }
  const DrawList& list() const { return world_->system<DrawSystem>()->drawList(); }
  // The world steps first, so changes a test has just made are in the list the painter receives.
  // The text cache is told of the end of the frame last, once the painter has used its lines; the
  // tests on kept and dropped lines count these calls.
  void paint() {
    world_->frame(1.0 / 60);
    painter_->paint(list(), world_->time().time);
    text_->endFrame();
  }
  // The pixel under a world point, after paint().
  Rgb atWorld(Vec2 w) const {
    // Pixel rows count from the bottom, as world y does. At 54 pixels to a unit the world point
    // (2, 1) is pixel (480 + 108, 270 + 54) = (588, 324); the casts drop any fraction and so pick
    // the pixel that contains the point.
    Vec2 p = list().worldToPixel(w);
    return screen_->at(static_cast<int>(p.x), static_cast<int>(p.y));
  }

  // Members are destroyed in reverse order of declaration, so the input and the surface come
  // before the things that use them and outlast them even without TearDown().
  Input input_;
  std::unique_ptr<rftest::Offscreen> screen_;
  std::unique_ptr<SdlTextCache> text_;
  std::unique_ptr<SdlPainter> painter_;
  std::unique_ptr<World> world_;
  // Points into world_, so it is valid only between open() and TearDown().
  Camera* camera_ = nullptr;
};

// ---------------------------------------------------------------- viewport and bars

struct BarsCase {
  const char* name;
  int w, h;
  int top, bottom, left, right;  // black pixels on each side
};

class ViewportBars : public PaintTest, public ::testing::WithParamInterface<BarsCase> {};

// The largest centred 16:9 rectangle. The game's camera rig does this; when
// it is registered the test uses it, so the whole way from screen size to
// pixels is checked.
void fitSixteenNine(GameObject& camera, int w, int h) {
  // The component is given no size, so it has to find the screen's size by itself; w and h serve
  // only the fallback below.
  if (const TypeDesc* t = TypeRegistry::instance().find("AspectCamera")) {
    camera.addComponent(*t);
    return;
  }
  // How much wider the screen is than 16:9. Below 1 the bars go above and below: 1024 × 768 gives
  // 0.75, so the viewport is 0.75 high and starts at 0.125, which is 96 pixels. Above 1 they go
  // left and right: 2340 × 1080 gives 1.21875, a width of about 0.8205 and 210 pixels on each
  // side.
  float a = (static_cast<float>(w) / h) / 1.7777778f;
  Camera* c = camera.getComponent<Camera>();
  c->viewport = a < 1 ? Rect{0, (1 - a) * 0.5f, 1, a} : Rect{(1 - 1 / a) * 0.5f, 0, 1 / a, 1};
}

// The sprite would reach over the bars too if it were not clipped: at 1024 × 768 the picture is
// 576 pixels for 10 units, so the full screen height is about 13.3 units against the sprite's 24.
TEST_P(ViewportBars, PictureFillsTheViewportAndTheRestStaysBlack) {
  const BarsCase& c = GetParam();
  open(c.w, c.h);
  fitSixteenNine(camera_->gameObject(), c.w, c.h);
  // Larger than the view every way: only the clip keeps it off the bars.
  sprite("Huge", {0, 0}, {40, 24}, {1, 1, 1, 1});
  paint();

  int x0 = c.left, x1 = c.w - c.right, y0 = c.bottom, y1 = c.h - c.top;  // the picture: [x0, x1) × [y0, y1)
  const Rgb white{255, 255, 255};
  // Takes the pixels on both sides of each edge, the screen's outermost pixels and the middle, so
  // a picture off by a single pixel is noticed. With no bar on a side, x0 - 1 is -1 and x1 equals
  // the width; such points are off the screen and are skipped below.
  for (int x : {0, x0 - 1, x0, c.w / 2, x1 - 1, x1, c.w - 1}) {
    for (int y : {0, y0 - 1, y0, c.h / 2, y1 - 1, y1, c.h - 1}) {
      if (x < 0 || x >= c.w || y < 0 || y >= c.h) continue;
      bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
      EXPECT_EQ(screen_->at(x, y), inside ? white : kBlack) << c.name << " at " << x << ", " << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, ViewportBars,
                         ::testing::Values(BarsCase{"16:9", 1280, 720, 0, 0, 0, 0},
                                           // 0.125 of 768 above and below
                                           BarsCase{"4:3", 1024, 768, 96, 96, 0, 0},
                                           // 1920 wide picture in 2340: 210 each side
                                           BarsCase{"19.5:9", 2340, 1080, 0, 0, 210, 210},
                                           BarsCase{"21:9", 2560, 1080, 0, 0, 320, 320}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so "19.5:9"
                           // becomes "19_5_9".
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (ch == ':' || ch == '.') ch = '_';
                           return n;
                         });

// ---------------------------------------------------------------- sprites

struct TintCase {
  const char* name;
  bool picture;  // a white picture, or none (a plain rectangle)
  Color tint;
  Rgb expected;
};

class SpriteTint : public PaintTest, public ::testing::WithParamInterface<TintCase> {};

// The picture is white, so multiplying it by the tint gives the tint itself, and a plain rectangle
// and a picture can share one kind of expectation. Comparison is by nearness because 0.5 × 255 =
// 127.5 may round either way.
TEST_P(SpriteTint, AppearsInItsTintAtItsPlace) {
  const TintCase& c = GetParam();
  open(960, 540);
  const uint32_t white[1] = {rgba(255, 255, 255)};
  addPicture("white", 1, 1, white);
  Sprite& s = sprite("Box", {2, 1}, {1, 1}, c.tint);
  if (c.picture) s.setPicture("white");
  paint();
  EXPECT_TRUE(rftest::near(atWorld({2, 1}), c.expected))
      << c.name << ": " << rftest::toString(atWorld({2, 1}));
  // The square reaches 0.5 each way from (2, 1), so its corner is at (2.5, 1.5) and this point is
  // 0.1 inside it. A sprite drawn too small or off its place would miss it.
  EXPECT_TRUE(rftest::near(atWorld({2.4f, 1.4f}), c.expected)) << c.name;
  // Just outside its 1 × 1 square the background shows.
  for (Vec2 out : {Vec2{2.6f, 1}, Vec2{1.4f, 1}, Vec2{2, 1.6f}, Vec2{2, 0.4f}})
    EXPECT_EQ(atWorld(out), kClear) << c.name << " at " << out.x << ", " << out.y;
}

// The half transparent case blends white with the background: 0.5 × 255 + 0.5 × 32 = 143.5 for
// red, 159.5 for green and 191.5 for blue, given here rounded up.
INSTANTIATE_TEST_SUITE_P(Cases, SpriteTint,
                         ::testing::Values(TintCase{"plain", false, {0.2f, 0.6f, 1, 1}, {51, 153, 255}},
                                           TintCase{"picture", true, {1, 0.5f, 0, 1}, {255, 128, 0}},
                                           // half of the tint over half of the background
                                           TintCase{
                                               "half_transparent", true, {1, 1, 1, 0.5f}, {144, 160, 192}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FacingCase {
  const char* name;
  bool flipX, flipY;
  float rotation;
  Vec3 scale;
  // The colours seen on the screen after flipping and turning, not those of the picture's own
  // corners.
  Rgb topLeft, topRight, bottomLeft, bottomRight;
};

class SpriteFacing : public PaintTest, public ::testing::WithParamInterface<FacingCase> {};

// The sprite covers x 0..2 and y -2..0, and the four points are the centres of its quarters. As it
// stands away from the origin, a turn or mirror about the world's origin, or about a corner of the
// sprite, would move it off these points.
TEST_P(SpriteFacing, FlipsAndTurnsAboutItsPosition) {
  const FacingCase& c = GetParam();
  open(960, 540);
  addPicture("quarters", 2, 2, kQuarters);
  Sprite& s = sprite("Quarters", {1, -1}, {2, 2});
  s.setPicture("quarters");
  s.flipX = c.flipX;
  s.flipY = c.flipY;
  s.transform().setRotation(c.rotation);
  s.transform().setLocalScale(c.scale);
  paint();
  EXPECT_EQ(atWorld({0.5f, -0.5f}), c.topLeft) << c.name;
  EXPECT_EQ(atWorld({1.5f, -0.5f}), c.topRight) << c.name;
  EXPECT_EQ(atWorld({0.5f, -1.5f}), c.bottomLeft) << c.name;
  EXPECT_EQ(atWorld({1.5f, -1.5f}), c.bottomRight) << c.name;
}

// A flip and a negative scale on x each swap left and right, so both together give the picture as
// drawn. A half turn swaps both ways at once: red goes from the top left to the bottom right.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpriteFacing,
    ::testing::Values(
        FacingCase{"as_drawn", false, false, 0, {1, 1, 1}, kRed, kGreen, kBlue, kYellow},
        FacingCase{"flip_x", true, false, 0, {1, 1, 1}, kGreen, kRed, kYellow, kBlue},
        FacingCase{"flip_y", false, true, 0, {1, 1, 1}, kBlue, kYellow, kRed, kGreen},
        // counter-clockwise: the top right quarter comes to the top left
        FacingCase{"turned_90", false, false, 90, {1, 1, 1}, kGreen, kYellow, kRed, kBlue},
        FacingCase{"turned_180", false, false, 180, {1, 1, 1}, kYellow, kBlue, kGreen, kRed},
        FacingCase{"mirrored_by_scale", false, false, 0, {-1, 1, 1}, kGreen, kRed, kYellow, kBlue},
        FacingCase{"mirrored_and_flipped", true, false, 0, {-1, 1, 1}, kRed, kGreen, kBlue, kYellow}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- draw order

struct OrderCase {
  const char* name;
  // The higher number is painted later and so ends up on top; equal numbers fall back to the order
  // of creation.
  int firstOrder, secondOrder;  // the red sprite is made first, the blue one second
  Rgb onTop;
};

class DrawOrder : public PaintTest, public ::testing::WithParamInterface<OrderCase> {};

// Red covers x -1..1 and blue -0.5..1.5, so they overlap from -0.5 to 1. The point at 0.2 shows
// which one is on top, while the other two prove that both were painted.
TEST_P(DrawOrder, FollowsSortingOrderThenCreation) {
  const OrderCase& c = GetParam();
  open(960, 540);
  sprite("Red", {0, 0}, {2, 2}, {1, 0, 0, 1}).sortingOrder = c.firstOrder;
  sprite("Blue", {0.5f, 0}, {2, 2}, {0, 0, 1, 1}).sortingOrder = c.secondOrder;
  paint();
  EXPECT_EQ(atWorld({0.2f, 0}), c.onTop) << c.name;
  EXPECT_EQ(atWorld({-0.8f, 0}), kRed) << c.name;  // only the red one
  EXPECT_EQ(atWorld({1.3f, 0}), kBlue) << c.name;  // only the blue one
}

// In the negative case -5 is above -7, so red wins although it was made first. That tells a signed
// comparison from one by magnitude or by creation alone.
INSTANTIATE_TEST_SUITE_P(Cases, DrawOrder,
                         ::testing::Values(OrderCase{"higher_order_first_made", 1, 0, kRed},
                                           OrderCase{"higher_order_last_made", 0, 1, kBlue},
                                           OrderCase{"negative_orders", -5, -7, kRed},
                                           OrderCase{"same_order_later_on_top", 3, 3, kBlue}),
                         [](const auto& info) { return std::string(info.param.name); });

// The red sprite is larger than the view and has a very high order, yet the panel has to cover it.
// The panel's 400 × 400 reference pixels are 200 × 200 here, x 380..580 and y 170..370, so (480,
// 270) is inside it and (20, 20) is well outside.
TEST_F(PaintTest, UiPaintsOverTheWorldWhateverItsOrder) {
  open(960, 540);
  sprite("Red", {0, 0}, {20, 20}, {1, 0, 0, 1}).sortingOrder = 30000;
  GameObject& ui = world_->createObject("Panel");
  auto& r = ui.addComponent<UiRect>();
  r.size = {400, 400};
  ui.addComponent<UiImage>().color = {0, 1, 0, 1};
  paint();
  EXPECT_EQ(screen_->at(480, 270), kGreen);
  EXPECT_EQ(screen_->at(20, 20), kRed);
}

// ---------------------------------------------------------------- repeating pictures and lines

struct RepeatCase {
  const char* name;
  // Both count in whole pictures: the place in the picture is offset + s × tiling, of which only
  // the fraction matters. A negative tiling walks backwards and so mirrors.
  Vec2 offset, tiling;
  float s;  // where across the rectangle, 0..1 from its left edge
  Rgb expected;
};

class RepeatingOffset : public PaintTest, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(RepeatingOffset, TilesThePictureFromItsTextureOffset) {
  const RepeatCase& c = GetParam();
  open(960, 540);
  // 16 × 2, left half red, right half blue. (SDL's software renderer cannot
  // interpolate across a texture of a few texels; game pictures are wider.)
  uint32_t halves[32];
  // Both rows are alike, as the colour depends on the column only: columns 0 to 7 are red, 8 to 15
  // blue. A fraction below 0.5 is therefore red and one from 0.5 up is blue.
  for (int i = 0; i < 32; ++i) halves[i] = i % 16 < 8 ? rgba(255, 0, 0) : rgba(0, 0, 255);
  addPicture("halves", 16, 2, halves);
  GameObject& o = world_->createObject("Background");
  auto& p = o.addComponent<RepeatingPicture>();
  p.picture.value = "halves";
  p.size = {8, 2};
  p.offset = c.offset;
  p.tiling = c.tiling;
  paint();
  // The rectangle is 8 wide about the origin, so s runs from x = -4 to x = 4; s = 0.25 is x = -2.
  EXPECT_EQ(atWorld({-4 + 8 * c.s, 0}), c.expected) << c.name << " at s " << c.s;
}

// Wrapping: 0.25 + 0.85 = 1.1, fraction 0.1, red. Negative results count up from the repeat below:
// -0.5 + 0.25 = -0.25, fraction 0.75, blue. Three mirrored repeats: 0.25 - 3 × 0.5 = -1.25, again
// 0.75, blue.
INSTANTIATE_TEST_SUITE_P(
    Cases, RepeatingOffset,
    ::testing::Values(RepeatCase{"once_left", {0, 0}, {1, 1}, 0.25f, kRed},
                      RepeatCase{"once_right", {0, 0}, {1, 1}, 0.75f, kBlue},
                      RepeatCase{"half_offset_left", {0.5f, 0}, {1, 1}, 0.25f, kBlue},
                      RepeatCase{"half_offset_right", {0.5f, 0}, {1, 1}, 0.75f, kRed},
                      RepeatCase{"offset_past_a_repeat", {3.25f, 0}, {1, 1}, 0.1f, kRed},
                      RepeatCase{"offset_wraps_in_the_rect", {0.25f, 0}, {1, 1}, 0.85f, kRed},
                      RepeatCase{"offset_in_the_second_half", {0.25f, 0}, {1, 1}, 0.3f, kBlue},
                      RepeatCase{"twice_third_quarter", {0, 0}, {2, 1}, 0.6f, kRed},
                      RepeatCase{"twice_last_quarter", {0, 0}, {2, 1}, 0.9f, kBlue},
                      RepeatCase{"negative_offset", {-0.5f, 0}, {1, 1}, 0.25f, kBlue},
                      RepeatCase{"negative_tiling_mirrors_left", {0, 0}, {-1, 1}, 0.25f, kBlue},
                      RepeatCase{"negative_tiling_mirrors_right", {0, 0}, {-1, 1}, 0.75f, kRed},
                      RepeatCase{"mirrored_with_offset_left", {0.5f, 0}, {-1, 1}, 0.25f, kRed},
                      RepeatCase{"mirrored_with_offset_right", {0.5f, 0}, {-1, 1}, 0.75f, kBlue},
                      RepeatCase{"mirrored_three_times", {0.25f, 0}, {-3, 1}, 0.5f, kBlue}),
    [](const auto& info) { return std::string(info.param.name); });

// A picture of one colour repeated over a rectangle at any offset, tiling
// and scale covers every pixel inside it: no seam opens between two tiles.
struct SeamCase {
  const char* name;
  Vec2 size, offset, tiling;
  int screenW, screenH;
};

class RepeatingSeams : public PaintTest, public ::testing::WithParamInterface<SeamCase> {};

// The picture has one colour, so any other pixel inside the rectangle is a gap between tiles,
// wherever the tile edges fall.
TEST_P(RepeatingSeams, CoverEveryPixelOfTheRectangle) {
  const SeamCase& c = GetParam();
  open(c.screenW, c.screenH);
  uint32_t green[16 * 4];
  std::fill(std::begin(green), std::end(green), rgba(0, 255, 0));
  addPicture("green", 16, 4, green);
  GameObject& o = world_->createObject("Ground");
  // An uneven position, so that the rectangle and its tiles do not begin on whole pixels.
  o.transform().setPosition({0.123f, -0.37f, 0});
  auto& p = o.addComponent<RepeatingPicture>();
  p.picture.value = "green";
  p.size = c.size;
  p.offset = c.offset;
  p.tiling = c.tiling;
  for (int frame = 0; frame < 3; ++frame) {  // the scaled tiles are made, then reused
    // Each step moves the rectangle by a fractional number of pixels, about 2.67 at 72 pixels to a
    // unit. Tile edges then round differently in each frame, while the tiles kept from earlier
    // frames are still in use.
    o.transform().setPosition({0.123f + frame * 0.0371f, -0.37f, 0});
    paint();
    Rect px = list().worldToPixel(Rect{o.transform().position().x - c.size.x / 2,
                                       o.transform().position().y - c.size.y / 2, c.size.x, c.size.y});
    int gaps = 0;
    // Leaves out the rim, where a pixel may be only partly covered. A rectangle from 100.4 to
    // 150.4 is checked from 102 to 148. The cases all fit inside the view, so no check against the
    // screen's edges is needed.
    for (int y = static_cast<int>(std::ceil(px.y)) + 1; y < static_cast<int>(px.y + px.h) - 1; ++y)
      for (int x = static_cast<int>(std::ceil(px.x)) + 1; x < static_cast<int>(px.x + px.w) - 1; ++x)
        gaps += screen_->at(x, y) != kGreen;
    EXPECT_EQ(gaps, 0) << c.name << " frame " << frame;
  }
}

// The cases go from tiles of about 22 pixels (9.7 × 72 / 31.3) down to less than one (9 × 72 / 700
// = 0.93), where several tiles can fall on the same pixel. The odd window makes the number of
// pixels to a unit uneven as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, RepeatingSeams,
    ::testing::Values(SeamCase{"many_narrow_tiles", {9.7f, 1.3f}, {0.37f, 0}, {31.3f, 1}, 1280, 720},
                      SeamCase{"rows_and_columns", {7.1f, 6.3f}, {0.71f, 0.29f}, {6.7f, 5.9f}, 1280, 720},
                      SeamCase{"mirrored", {8.3f, 2.9f}, {0.5f, 0.5f}, {-13.7f, -3.3f}, 1280, 720},
                      SeamCase{"odd_window", {9.9f, 3.1f}, {0.05f, 0}, {17, 2.3f}, 997, 563},
                      SeamCase{"tiles_of_about_a_pixel", {9, 1}, {0.3f, 0}, {700, 1}, 1280, 720}),
    [](const auto& info) { return std::string(info.param.name); });

// On a software renderer a tile's scaled frame is made once for its size and
// dropped once it has not been painted for a while.
TEST_F(PaintTest, ScaledTilesAreKeptWhilePaintedAndThenDropped) {
  open(960, 540);
  uint32_t green[16 * 4];
  std::fill(std::begin(green), std::end(green), rgba(0, 255, 0));
  addPicture("green", 16, 4, green);
  GameObject& o = world_->createObject("Ground");
  auto& p = o.addComponent<RepeatingPicture>();
  p.picture.value = "green";
  p.size = {8, 1};
  // 8 units are 432 pixels, and 432 / 12.5 = 34.56 pixels a tile, so tiles set on whole pixels
  // cannot all have the same width.
  p.tiling = {12.5f, 1};
  paint();
  const size_t made = painter_->keptFrames();
  // At least one kept frame is required, or the comparison after the ten further paints would hold
  // for a painter that keeps nothing.
  EXPECT_GE(made, 1u);
  EXPECT_LE(made, 4u);  // cells of two widths, rows of two heights at most
  for (int i = 0; i < 10; ++i) paint();
  EXPECT_EQ(painter_->keptFrames(), made);
  // An inactive object puts nothing in the list, so its frames go unused while painting continues.
  // The loop paints kKeepFrames + 2 times, enough to pass the limit.
  o.setActive(false);
  for (int i = 0; i <= SdlPainter::kKeepFrames + 1; ++i) paint();
  EXPECT_EQ(painter_->keptFrames(), 0u);
}

struct LineCase {
  const char* name;
  Vec2 from, to;
  // The full width of the band: 1 means 0.5 on each side of the line, so a point 0.4 away is on it
  // and one 0.6 away is not.
  float width;
  Vec2 point;
  bool onBand;
};

class LineBand : public PaintTest, public ::testing::WithParamInterface<LineCase> {};

// The band stops at its end points. With a width of 1, a cap of half the width would reach from 3
// to 3.5 and cover the point at 3.3, which has to show the background. Beside the diagonal, (1,
// -1) is about 1.41 from the line, far more than the 0.25 of half its width.
TEST_P(LineBand, IsABandOfItsWidthBetweenThePoints) {
  const LineCase& c = GetParam();
  open(960, 540);
  auto& line = world_->createObject("Laser").addComponent<LineRenderer>();
  line.setPosition(0, {c.from.x, c.from.y, 0});
  line.setPosition(1, {c.to.x, c.to.y, 0});
  line.width = c.width;
  line.tint = {1, 0, 1, 1};
  paint();
  const Rgb magenta{255, 0, 255};
  EXPECT_EQ(atWorld(c.point), c.onBand ? magenta : kClear) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineBand,
    ::testing::Values(LineCase{"middle", {-3, 0}, {3, 0}, 1, {0, 0}, true},
                      LineCase{"inside_the_width", {-3, 0}, {3, 0}, 1, {0, 0.4f}, true},
                      LineCase{"outside_the_width", {-3, 0}, {3, 0}, 1, {0, 0.6f}, false},
                      LineCase{"past_the_end", {-3, 0}, {3, 0}, 1, {3.3f, 0}, false},
                      LineCase{"along_a_diagonal", {-2, -2}, {2, 2}, 0.5f, {1, 1}, true},
                      LineCase{"beside_a_diagonal", {-2, -2}, {2, 2}, 0.5f, {1, -1}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- pictures that move

struct FrameCase {
  const char* name;
  double seconds;
  Rgb expected;
};

class AnimatedPicture : public PaintTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(AnimatedPicture, ShowsTheFrameOfTheGameTime) {
  const FrameCase& c = GetParam();
  open(320, 180);
  const uint32_t frames[3] = {rgba(255, 0, 0), rgba(0, 255, 0), rgba(0, 0, 255)};  // 1 × 1, three frames
  addPicture("blink", 1, 1, frames, 3, 2);                                         // two frames a second
  sprite("Blink", {0, 0}, {4, 4}).setPicture("blink");
  // Steps the world once to fill the list, then hands the painter a time of the test's choosing.
  // The helper paint() would pass the world's own time, which is not the one under test.
  world_->frame(1.0 / 60);
  painter_->paint(list(), c.seconds);
  EXPECT_EQ(atWorld({0, 0}), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, AnimatedPicture,
                         ::testing::Values(FrameCase{"start", 0, kRed},
                                           FrameCase{"second_frame", 0.6, kGreen},
                                           FrameCase{"third_frame", 1.2, kBlue},
                                           FrameCase{"loops", 1.6, kRed}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- buttons

struct LookCase {
  const char* name;
  bool pointerOver, pointerDown, interactable, pressedPicture;
  Rgb expected;
};

class ButtonLook : public PaintTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(ButtonLook, ShowsHoverAndPress) {
  const LookCase& c = GetParam();
  open(960, 540);
  const uint32_t white[1] = {rgba(255, 255, 255)}, red[1] = {rgba(255, 0, 0)};
  addPicture("button", 1, 1, white);
  // Only the name ties this picture to the button: the button's own picture name followed by
  // "_pressed".
  if (c.pressedPicture) addPicture("button_pressed", 1, 1, red);
  GameObject& o = world_->createObject("Play");
  auto& r = o.addComponent<UiRect>();
  r.size = {400, 200};  // reference pixels: 200 × 100 on this screen, around its centre
  o.addComponent<UiImage>().setPicture("button");
  o.addComponent<Button>().interactable = c.interactable;
  // The pointer is placed before the first frame but pressed only after it, so the press finds a
  // button whose rectangle is already known. Pressed any earlier, it could miss.
  input_.setPointerPosition(c.pointerOver ? Vec2{480, 270} : Vec2{20, 20});
  world_->frame(1.0 / 60);  // the button's rectangle is known from here on
  input_.setPointerButton(c.pointerDown);
  paint();  // hovered (and pressed) in this frame's animation step, then drawn
  paint();
  EXPECT_TRUE(rftest::near(screen_->at(480, 270), c.expected))
      << c.name << ": " << rftest::toString(screen_->at(480, 270));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonLook,
    ::testing::Values(LookCase{"normal", false, false, true, false, {255, 255, 255}},
                      LookCase{"hover", true, false, true, false, {217, 217, 217}},
                      LookCase{"pressed", true, true, true, false, {166, 166, 166}},
                      LookCase{"pressed_picture", true, true, true, true, {255, 0, 0}},
                      LookCase{"hover_without_hover_picture", true, false, true, true, {217, 217, 217}},
                      // darker and see-through, over the background
                      LookCase{"disabled", false, false, false, false, {105, 117, 143}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaintTest, SlicedPictureKeepsItsCornersAndStretchesItsMiddle) {
  open(960, 540);  // the canvas is at half the reference size: a picture pixel is 2 screen pixels
  const uint32_t r = rgba(255, 0, 0), g = rgba(0, 255, 0), b = rgba(0, 0, 255);
  const uint32_t panel[9] = {r, g, r, g, b, g, r, g, r};  // red corners, green edges, blue middle
  SdlPainter::Picture p;
  p.width = 3, p.height = 3, p.rgba = panel;
  // Borders in picture pixels. They leave a middle of one pixel each way, which alone is stretched
  // in both directions; edges stretch only along their length.
  p.sliceLeft = p.sliceTop = p.sliceRight = p.sliceBottom = 1;
  ASSERT_TRUE(painter_->addPicture("panel", p));
  GameObject& o = world_->createObject("Panel");
  o.addComponent<UiRect>().size = {400, 200};  // 200 × 100 screen pixels: x 380..580, y 220..320
  o.addComponent<UiImage>().setPicture("panel");
  paint();
  EXPECT_EQ(screen_->at(380, 220), kRed);
  EXPECT_EQ(screen_->at(381, 221), kRed);
  // The first pixel past the corner both ways. Had the picture been stretched as a whole, each
  // third would be about 66 pixels wide and 33 high, and this would still be red.
  EXPECT_EQ(screen_->at(382, 222), kBlue);
  // The last pixel inside at the opposite corner, as the rectangle ends before 580 and 320.
  EXPECT_EQ(screen_->at(579, 319), kRed);
  EXPECT_EQ(screen_->at(480, 220), kGreen);  // bottom edge, still 2 pixels thick
  EXPECT_EQ(screen_->at(480, 222), kBlue);
  EXPECT_EQ(screen_->at(380, 270), kGreen);  // left edge
  EXPECT_EQ(screen_->at(480, 270), kBlue);
}

// ---------------------------------------------------------------- text

TEST_F(PaintTest, TextBecomesATextureOnlyWhenItChanges) {
  open(960, 540);
  GameObject& o = world_->createObject("Score");
  auto& r = o.addComponent<UiRect>();
  r.size = {800, 200};
  auto& t = o.addComponent<Text>();
  t.text = "x 12";
  t.fontSize = 100;
  t.alignment = TextAlign::Center;

  // Repeated paints of the same text have to use the same texture, so the count stays at 1 however
  // many frames pass.
  for (int i = 0; i < 5; ++i) paint();
  EXPECT_EQ(text_->rendered(), 1u);
  int lit = 0;
  // Samples every second pixel of the middle row inside the text's rectangle, x 280..680. The
  // background's red is only 32, so more than 200 means a letter.
  for (int x = 300; x < 660; x += 2) lit += screen_->at(x, 270).r > 200;
  EXPECT_GT(lit, 5) << "the text is painted across the middle of the screen";

  t.color = {1, 0, 0, 0.5f};  // colour and fading reuse the texture
  for (int i = 0; i < 3; ++i) paint();
  EXPECT_EQ(text_->rendered(), 1u);

  t.text = "x 13";
  // Painted twice to show that the new string is rendered once and then reused.
  paint();
  paint();
  EXPECT_EQ(text_->rendered(), 2u);

  t.setVisible(false);  // lines not shown for a while are let go
  // Makes kKeepFrames + 1 paints without the text. The size has to reach 0, so both strings are
  // let go, the earlier "x 12" as well as the last one.
  for (int i = 0; i <= SdlTextCache::kKeepFrames; ++i) paint();
  EXPECT_EQ(text_->size(), 0u);
}

// White letters over a white cloud: only their outline tells them apart.
TEST_F(PaintTest, TextOutlinesKeepWhiteLettersVisibleOverWhite) {
  open(960, 540);
  GameObject& back = world_->createObject("Cloud");
  auto& br = back.addComponent<UiRect>();
  // Anchors at opposite corners with no extra size stretch the rectangle over the whole screen, so
  // every pixel behind the letters is white.
  br.anchorMin = {0, 0}, br.anchorMax = {1, 1}, br.size = {0, 0};
  back.addComponent<UiImage>();  // a plain white rectangle
  GameObject& o = world_->createObject("Distance");
  auto& r = o.addComponent<UiRect>();
  r.size = {800, 200};
  auto& t = o.addComponent<Text>();
  t.text = "0MS X1";
  t.fontSize = 100;
  t.alignment = TextAlign::Center;
  // An outline can be absent through a width of 0 or through a colour with no opacity. The
  // outlined case runs first on the same text object, so if a later change of width or colour were
  // ignored, its dark pixels would still be there and fail the next case.
  const struct {
    const char* name;
    float width;
    Color colour;
    bool outlined;
  } cases[] = {
      {"the default outline", Text::kDefaultOutline, Text{}.outlineColor, true},
      {"none asked for", 0, Text{}.outlineColor, false},
      {"a transparent one", 4, {0, 0, 0, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    t.outlineWidth = c.width;
    t.outlineColor = c.colour;
    paint();
    // Background and letters are both white, so a pixel with red below 100 can come only from an
    // outline. The area scanned is wider than the text's rectangle but stays a little inside its
    // height.
    int dark = 0;
    for (int y = 230; y < 310; ++y)
      for (int x = 200; x < 760; ++x) dark += screen_->at(x, y).r < 100;
    if (c.outlined)
      EXPECT_GT(dark, 200);
    else
      EXPECT_EQ(dark, 0);
  }
}

}  // namespace

#endif  // RUNFIRE_HAVE_SDL
