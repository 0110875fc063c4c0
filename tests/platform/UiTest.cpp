/*
 * Drives the UI on a real World, frame by frame, with scripted pointer, touch, mouse and key
 * input, and checks what is laid out, painted and called. A typical test builds rectangles and
 * buttons, runs a frame so that they are painted, feeds the input, runs another frame, and
 * compares the log that the buttons' calls have written. That log is one static list shared by the
 * fixture's tests and the two free-standing plays at the end, so each run has to clear it first.
 * Expected rectangles have their origin at the lower left, with y going up.
 */
#include "platform/Ui.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/DataFile.h"
#include "platform/Describe.h"
#include "platform/Input.h"
#include "platform/Sound.h"

using namespace rf;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Lives as long as the process, so entries outlast the world whose objects wrote them. The list is
// returned by reference: tests clear it in place between steps, and the probe's methods append to
// the same list.
std::vector<std::string>& calls() {
  static std::vector<std::string> c;
  return c;
}

// What buttons call in these tests.
class UiProbe : public Component {
 public:
  // The names given here are what a call string such as "UiProbe.Steer" is looked up by, both in
  // set() and in scene text. An operation missing from this list could not be bound to a button,
  // even though the method exists.
  static void describe(TypeBuilder<UiProbe>& d) {
    d.op("Pause", &UiProbe::Pause).op("Steer", &UiProbe::Steer).op("Load", &UiProbe::Load);
    d.op("Scale", &UiProbe::Scale).op("HideSelf", &UiProbe::HideSelf);
  }
  void Pause() { calls().push_back(gameObject().name() + ".Pause"); }
  // The object's name goes in front of the operation, so a log entry also proves which object was
  // called. The tests with templates depend on this to tell a copy from its original.
  void Steer(int c) { calls().push_back(gameObject().name() + ".Steer " + std::to_string(c)); }
  void Load(std::string scene) { calls().push_back(gameObject().name() + ".Load " + scene); }
  // std::to_string prints a float with six decimals, so an argument of 2 is logged as "2.000000",
  // which is what the scene test expects.
  void Scale(float f) { calls().push_back(gameObject().name() + ".Scale " + std::to_string(f)); }
  // Writes nothing to the log, so a test that uses it can take any entry it finds as coming from
  // another call.
  void HideSelf() { gameObject().setActive(false); }
};
RF_COMPONENT(UiProbe)

void expectRect(const Rect& got, const Rect& want, float eps = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.w, want.w, eps);
  EXPECT_NEAR(got.h, want.h, eps);
}

class UiTest : public ::testing::Test {
 public:  // the case tables' set-up functions use the helpers
  void SetUp() override {
    // The log is static and still holds the previous test's entries, so it is emptied before
    // anything else is set up.
    calls().clear();
    // The fixture lends its own Input to the global slot. TearDown empties the slot again before
    // the members are destroyed, so no pointer to a dead Input stays behind for the next test.
    installInput(&input);
    input.setScreenSize(1920, 1080);
    GameObject& c = world.createObject("Main Camera");
    c.setTag("MainCamera");
    c.addComponent<Camera>();
    GameObject& g = world.createObject("Gui");
    gui = &g.addComponent<UiProbe>();
  }
  void TearDown() override { installInput(nullptr); }

  // A rectangle placed by its lower left corner in canvas pixels.
  GameObject& rect(const char* name, Rect r, GameObject* parent = nullptr) {
    // With both anchors and the pivot at the lower left, the anchors span nothing: the position is
    // then simply the corner's offset from the parent's corner and the size is the full size.
    // Under a parent at (100, 100), a rect at (10, 10) lands at (110, 110).
    GameObject& o = world.createObject(name, parent);
    auto& u = o.addComponent<UiRect>();
    u.anchorMin = u.anchorMax = {0, 0};
    u.pivot = {0, 0};
    u.position = {r.x, r.y};
    u.size = {r.w, r.h};
    return o;
  }

  // A button with an image that steers with `command` on press and 0 on release.
  Button& button(const char* name, Rect r, int command, GameObject* parent = nullptr) {
    // The image gives the button something to paint and to catch the pointer with. Both calls are
    // bound to the same operation with different numbers, so a log of "Steer 2, Steer 0" reads as
    // one press followed by one release of the button made with command 2.
    GameObject& o = rect(name, r, parent);
    o.addComponent<UiImage>();
    auto& b = o.addComponent<Button>();
    EXPECT_TRUE(b.onPress.set(gui->gameObject(), "UiProbe.Steer", command));
    EXPECT_TRUE(b.onRelease.set(gui->gameObject(), "UiProbe.Steer", 0));
    return b;
  }

  void frame() { world.frame(kFrame); }
  // Moves the pointer and sets its button before running exactly one frame, so the UI sees both
  // changes together. Calling it twice with the same `down` value is a move or a hold, not a new
  // press.
  void pointer(Vec2 at, bool down) {
    input.setPointerPosition(at);
    input.setPointerButton(down);
    frame();
  }

  Input input;
  World world;
  UiProbe* gui = nullptr;
};

// ---------------------------------------------------------------- layout

TEST_F(UiTest, RectanglesFollowTheirAnchorsInTheParent) {
  struct Case {
    const char* name;
    Vec2 anchorMin, anchorMax, position, size, pivot;
    Rect want;  // canvas pixels, in a 1920 x 1080 canvas or in the parent (100, 100, 400, 200)
    bool inParent;
  };
  // The size is added to what the anchors span, and the pivot says which point of the rectangle
  // sits at the anchor plus the position. Stretched in the 400 x 200 parent with size -20: 380 x
  // 180, centred, so it starts at 100 + 10 = 110. On the parent's right edge the anchor point is
  // (500, 200); with pivot (1, 0.5) and size 40 the corner is (500 - 40, 200 - 20) = (460, 180).
  const Case cases[] = {
      {"point at the centre",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {100, 50},
       {0.5f, 0.5f},
       {910, 515, 100, 50},
       false},
      {"lower left corner, offset", {0, 0}, {0, 0}, {10, 20}, {100, 50}, {0, 0}, {10, 20, 100, 50}, false},
      {"upper right corner, pivot there",
       {1, 1},
       {1, 1},
       {-10, -10},
       {100, 50},
       {1, 1},
       {1810, 1020, 100, 50},
       false},
      {"stretched over everything", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0, 1920, 1080}, false},
      {"stretched with a margin",
       {0, 0},
       {1, 1},
       {0, 0},
       {-20, -20},
       {0.5f, 0.5f},
       {10, 10, 1900, 1060},
       false},
      {"top strip", {0, 1}, {1, 1}, {0, 0}, {0, 100}, {0.5f, 1}, {0, 980, 1920, 100}, false},
      {"inside a parent, stretched with a margin",
       {0, 0},
       {1, 1},
       {0, 0},
       {-20, -20},
       {0.5f, 0.5f},
       {110, 110, 380, 180},
       true},
      {"inside a parent, its right edge",
       {1, 0.5f},
       {1, 0.5f},
       {0, 0},
       {40, 40},
       {1, 0.5f},
       {460, 180, 40, 40},
       true},
  };
  GameObject& parent = rect("Panel", {100, 100, 400, 200});
  // One canvas serves the whole loop because neither the screen size nor the camera's viewport
  // changes between the cases.
  UiCanvas canvas = currentCanvas();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& o = world.createObject("r", c.inParent ? &parent : nullptr);
    auto& u = o.addComponent<UiRect>();
    u.anchorMin = c.anchorMin;
    u.anchorMax = c.anchorMax;
    u.position = c.position;
    u.size = c.size;
    u.pivot = c.pivot;
    expectRect(u.layout(canvas).canvasRect, c.want);
    expectRect(u.screenRect(), c.want);  // a 16:9 full screen: one canvas pixel per screen pixel
    world.destroyImmediate(o);
  }
}

TEST_F(UiTest, LocalScaleShrinksAboutThePivotChildrenIncluded) {
  // A life bar: pivot on its left edge, the logic sets its horizontal scale.
  GameObject& bar = rect("Barra", {100, 480, 400, 40});
  // Moves the pivot to the middle of the left edge. The position has to move with it, from y 480
  // to 500, half the height of 40, so that the unscaled rectangle stays where rect() put it.
  bar.getComponent<UiRect>()->pivot = {0, 0.5f};
  bar.getComponent<UiRect>()->position = {100, 500};
  bar.transform().setLocalScale({2, 1, 1});
  auto& b = bar.addComponent<Bar>();  // full scale read at creation: 2
  GameObject& fill = world.createObject("Fill", &bar);
  auto& fr = fill.addComponent<UiRect>();
  fr.anchorMin = {0, 0};
  fr.anchorMax = {1, 1};
  fr.size = {0, 0};

  EXPECT_FLOAT_EQ(b.fullScale(), 2);
  // The new scale is the full scale times the share: 2 * 250 / 1000 = 0.5. The width becomes 400 *
  // 0.5 = 200, and since the pivot is on the left edge, x stays at 100 while the right end moves
  // in. The stretched child has to shrink with it.
  b.setValue(250, 1000);  // a quarter of the full scale
  EXPECT_EQ(bar.transform().localScale(), (Vec3{0.5f, 1, 1}));
  UiCanvas canvas = currentCanvas();
  expectRect(bar.getComponent<UiRect>()->layout(canvas).canvasRect, {100, 480, 200, 40});
  expectRect(fr.layout(canvas).canvasRect, {100, 480, 200, 40});

  // The bar is an image: it paints what the layout says.
  frame();
  const DrawList& l = world.system<DrawSystem>()->drawList();
  ASSERT_EQ(l.items().size(), 1u);
  expectRect(l.items()[0].rect, {100, 480, 200, 40});

  // A scale of zero must give an empty rectangle at the pivot, x 100 and width 0, rather than an
  // error or a stale size. The height is unchanged because y is still 1.
  bar.transform().setLocalScale({0, 1, 0});  // empty, as a locked experience bar
  expectRect(fr.layout(canvas).canvasRect, {100, 480, 0, 40});
}

// Elements keep the rectangle they found above them from frame to frame;
// moving them, or giving a holder between them and it a rectangle of its
// own, must be seen at the next drawing step.
TEST_F(UiTest, ElementsFollowTheirRectangleWhenMovedOrGivenANearerOne) {
  GameObject& left = rect("Left", {100, 100, 200, 100});
  GameObject& right = rect("Right", {1000, 500, 400, 200});
  GameObject& holder = world.createObject("Holder", &left);  // no rectangle yet
  GameObject& label = world.createObject("Label", &holder);
  label.addComponent<Text>().text = "7";
  GameObject& inner = rect("Inner", {10, 10, 50, 50}, &holder);  // a rectangle inside the nearest one
  inner.addComponent<UiImage>();
  // Runs a frame and then finds the object's draw item by its sequence number. The cast is
  // unchecked and takes the last component, so the Text or UiImage has to be the last one added to
  // the object. An object that was not painted fails the test and returns an empty rectangle.
  auto painted = [&](const GameObject& o) {
    frame();
    for (const DrawItem& it : world.system<DrawSystem>()->drawList().items())
      if (it.sequence == static_cast<const Drawable*>(o.components().back().get())->drawSequence())
        return it.rect;
    ADD_FAILURE() << o.name() << " not painted";
    return Rect{};
  };
  // The steps build on each other: each change applies to the tree as the previous step left it,
  // so their order matters. In the third step the holder's own rectangle starts at (1000 + 100,
  // 500 + 20) = (1100, 520), which moves the inner one to (1110, 530). The last step changes the
  // label alone, so the inner rectangle must stay put.
  const struct {
    const char* step;
    std::function<void()> change;
    Rect label;  // empty: no rectangle above it, it stands in the world
    Rect inner;
  } steps[] = {
      {"at first", [] {}, {100, 100, 200, 100}, {110, 110, 50, 50}},
      {"the holder moves to another parent",
       [&] { holder.setParent(&right, false); },
       {1000, 500, 400, 200},
       {1010, 510, 50, 50}},
      {"the holder gets a rectangle",
       [&] {
         auto& r = holder.addComponent<UiRect>();
         r.anchorMin = r.anchorMax = r.pivot = {0, 0};
         r.position = {100, 20};
         r.size = {60, 30};
       },
       {1100, 520, 60, 30},
       {1110, 530, 50, 50}},
      {"the label leaves for the top", [&] { label.setParent(nullptr, false); }, {}, {1110, 530, 50, 50}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    s.change();
    if (s.label.w > 0)
      expectRect(painted(label), s.label);
    else
      expectRect(painted(label), {-0.5f, -0.5f, 1, 1});  // 1 x 1 world units about its position
    expectRect(painted(inner), s.inner);
  }
}

TEST_F(UiTest, CanvasIsTheCameraViewportAtAReferenceResolution) {
  struct Case {
    const char* name;
    int screenW, screenH;
    Rect viewport;
    Rect canvasPixels;
    float scale;
    Rect cornerBox;  // screen pixels of a 192 x 108 box in the canvas's upper right corner
  };
  // The scale follows the viewport's height against 1080. Letterboxed, the viewport is 0.75 * 768
  // = 576 high and starts at 0.125 * 768 = 96, so the scale is 576 / 1080 = 0.533 and the box is
  // 102.4 x 57.6, with its corner at (1024 - 102.4, 96 + 576 - 57.6) = (921.6, 614.4). At 2400 x
  // 1080 the scale stays 1 and the extra width goes to the canvas, so the box moves right to 2400
  // - 192 = 2208.
  const Case cases[] = {
      {"16:9 full screen", 1920, 1080, {0, 0, 1, 1}, {0, 0, 1920, 1080}, 1, {1728, 972, 192, 108}},
      {"1024x768 letterboxed",
       1024,
       768,
       {0, 0.125f, 1, 0.75f},
       {0, 96, 1024, 576},
       1024.0f / 1920,
       {921.6f, 614.4f, 102.4f, 57.6f}},
      {"wider screen, no bars: the canvas is wider",
       2400,
       1080,
       {0, 0, 1, 1},
       {0, 0, 2400, 1080},
       1,
       {2208, 972, 192, 108}},
  };
  GameObject& o = world.createObject("Corner");
  auto& u = o.addComponent<UiRect>();
  u.anchorMin = u.anchorMax = u.pivot = {1, 1};
  u.size = {192, 108};
  o.addComponent<UiImage>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    input.setScreenSize(c.screenW, c.screenH);
    // The viewport is set together with the screen size before the frame, because the canvas is
    // worked out from both. The same corner object is used for every case, so it must follow the
    // change without being rebuilt.
    Camera::main()->viewport = c.viewport;
    frame();
    const DrawList& l = world.system<DrawSystem>()->drawList();
    expectRect(l.canvas().pixels, c.canvasPixels);
    EXPECT_NEAR(l.canvas().scale, c.scale, 1e-5);
    ASSERT_EQ(l.items().size(), 1u);
    expectRect(l.items()[0].rect, c.cornerBox, 1e-2f);
  }
}

// ---------------------------------------------------------------- buttons

TEST_F(UiTest, PointerPressAndReleaseCallTheButtonsOperations) {
  Button& up = button("Up", {100, 100, 200, 100}, 2);
  Button& down = button("Down", {100, 300, 200, 100}, 1);
  setTimeScale(0);  // paused: the buttons still work (the resume button must)
  frame();          // painted once: the player sees it

  pointer({150, 150}, true);
  EXPECT_EQ(calls(), (std::vector<std::string>{"Gui.Steer 2"}));
  EXPECT_TRUE(up.isPressed());
  EXPECT_EQ(up.look(), UiLook::Pressed);
  pointer({150, 350}, true);  // dragged onto the other button: still the first one's press
  pointer({1500, 900}, true);
  // The pointer has crossed the second button while down and then left both. A count of one shows
  // that entering a button with the pointer already down is no press, and that leaving the pressed
  // one is no release.
  EXPECT_EQ(calls().size(), 1u);
  pointer({1500, 900}, false);  // released anywhere
  EXPECT_EQ(calls(), (std::vector<std::string>{"Gui.Steer 2", "Gui.Steer 0"}));
  EXPECT_FALSE(up.isPressed());

  pointer({150, 350}, false);
  EXPECT_TRUE(down.isHovered());
  EXPECT_EQ(down.look(), UiLook::Hover);
  EXPECT_FALSE(up.isHovered());
  calls().clear();
  // A tap inside one frame: press, then release.
  input.setPointerButton(true);
  // Both changes arrive before the frame runs, so the final state is the same as before the tap.
  // Reading just that state would miss the tap; the press and the release each have to be
  // remembered until the frame handles them.
  input.setPointerButton(false);
  frame();
  EXPECT_EQ(calls(), (std::vector<std::string>{"Gui.Steer 1", "Gui.Steer 0"}));
}

TEST_F(UiTest, OnlyTheTopMostActiveInteractableButtonIsPressed) {
  struct Case {
    const char* name;
    std::function<void(UiTest&, Button&)> setUp;
    bool pressed;
  };
  // What comes later under the same root is painted on top, so an added image covers the button
  // unless its sorting order is lower. The lambdas capture nothing and get the fixture and the
  // button as arguments, since both the button and its root are made anew for each case.
  const Case cases[] = {
      {"plain", [](UiTest&, Button&) {}, true},
      {"a label on top does not cover it",
       [](UiTest& t, Button&) {
         GameObject& l = t.rect("Label", {0, 0, 400, 400});
         l.addComponent<Text>().text = "Fire";
       },
       true},
      {"its own icon, a child image, is part of it",
       [](UiTest& t, Button& b) {
         t.rect("Icon", {0, 0, 50, 50}, &b.gameObject()).addComponent<UiImage>();
       },
       true},
      {"an image of another object on top covers it",
       [](UiTest& t, Button&) {
         t.rect("Panel", {0, 0, 400, 400}).addComponent<UiImage>();
       },
       false},
      {"an image that does not catch the pointer does not cover it",
       [](UiTest& t, Button&) {
         t.rect("Glow", {0, 0, 400, 400}).addComponent<UiImage>().raycastTarget = false;
       },
       true},
      {"an image under it does not cover it",
       [](UiTest& t, Button& b) {
         GameObject& panel = t.rect("Panel", {0, 0, 400, 400});
         panel.addComponent<UiImage>();
         panel.getComponent<UiRect>()->sortingOrder = -1;
       },
       true},
      {"another button on top takes the press instead",
       [](UiTest& t, Button&) {
         t.button("Other", {0, 0, 400, 400}, 9);
       },
       false},
      {"not interactable", [](UiTest&, Button& b) { b.interactable = false; }, false},
      {"switched off", [](UiTest&, Button& b) { b.gameObject().setActive(false); }, false},
      {"its Button disabled", [](UiTest&, Button& b) { b.setEnabled(false); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& root = world.createObject("Canvas");
    Button& b = button("Fire", {100, 100, 100, 100}, 3, &root);
    // Whatever the case adds goes under the same root, after the button.
    size_t before = world.roots().size();
    c.setUp(*this, b);
    // The new roots are copied out before the loop, because giving an object a parent takes it off
    // the list of roots. The icon case adds no root, as it hangs its image under the button
    // itself, so the copy is then empty.
    std::vector<GameObject*> added(world.roots().begin() + before, world.roots().end());
    for (GameObject* o : added) o->setParent(&root);
    // The added elements must be painted once before the press, so that the press is judged
    // against them. The log is cleared after this frame, so it holds this case's calls alone.
    frame();
    calls().clear();
    pointer({150, 150}, true);
    pointer({150, 150}, false);
    // Searches for one entry instead of comparing the whole log, because the case with another
    // button on top logs that button's own calls, Steer 9 and Steer 0.
    bool steered3 = std::find(calls().begin(), calls().end(), "Gui.Steer 3") != calls().end();
    EXPECT_EQ(steered3, c.pressed);
    // Being over a button is not the same as being able to press it. A button that is not
    // interactable still counts as under the pointer, and so does another button on top, while a
    // covering panel, an inactive object or a disabled Button gives false.
    EXPECT_EQ(Ui::isOverButton({150, 150}),
              c.pressed || c.name == std::string("not interactable") ||
                  c.name == std::string("another button on top takes the press instead"));
    world.destroyImmediate(root);
  }
}

// The press call comes with the first holder and the release call with the last one to leave. Here
// the key presses, the pointer joins without a call, the key leaves without a call, and the
// pointer's release makes the second call. If either holder's release ended the press on its own,
// the count of one below would fail.
TEST_F(UiTest, KeyboardShortcutPressesAndEveryHolderMustLetGo) {
  Button& fire = button("Fire", {100, 100, 100, 100}, 5);
  fire.key = "Fire";
  frame();

  input.pressButton("Fire");
  frame();
  EXPECT_EQ(calls(), (std::vector<std::string>{"Gui.Steer 5"}));
  pointer({150, 150}, true);  // the pointer holds it too: no second press
  input.releaseButton("Fire");
  frame();
  EXPECT_EQ(calls().size(), 1u);
  EXPECT_TRUE(fire.isPressed());
  pointer({150, 150}, false);  // the last holder lets go
  EXPECT_EQ(calls(), (std::vector<std::string>{"Gui.Steer 5", "Gui.Steer 0"}));

  calls().clear();
  fire.interactable = false;
  input.pressButton("Fire");
  frame();
  input.releaseButton("Fire");
  frame();
  EXPECT_TRUE(calls().empty());
}

// Arrows and the pad move the focus between the buttons that have no key of
// their own, and Submit presses the focused one; a button under a panel, one
// with its own key and one that is not focusable never take the focus.
TEST_F(UiTest, FocusMovesBetweenVisibleButtonsAndSubmitPressesTheFocusedOne) {
  // A column of two above a row of two, and buttons that must be skipped.
  Button& top = button("Top", {800, 700, 300, 100}, 1);
  Button& middle = button("Middle", {800, 500, 300, 100}, 2);
  Button& left = button("Left", {500, 300, 300, 100}, 3);
  Button& right = button("Right", {1100, 300, 300, 100}, 4);
  // Stands above all the buttons that may take the focus, at y 900. If it were not skipped, it
  // would catch the focus when MenuUp is pressed on Top.
  Button& keyed = button("Keyed", {800, 900, 300, 100}, 7);
  keyed.key = "Jump";
  Button& unfocusable = button("Unfocusable", {100, 900, 100, 100}, 8);
  unfocusable.focusable = false;
  Button& under = button("Under", {100, 100, 200, 100}, 9);
  // Made after the button it covers and larger on every side, 50..350 by 50..250 against 100..300
  // by 100..200, so no part of that button can be reached.
  GameObject& cover = rect("Cover", {50, 50, 300, 200});
  cover.addComponent<UiImage>();
  frame();

  // Press and release get a frame each, so one tap is one step of the focus and the next tap
  // counts as a new press.
  auto tap = [&](const char* name) {
    input.pressButton(name);
    frame();
    input.releaseButton(name);
    frame();
  };
  auto focused = [&]() -> std::string {
    for (Button* b : {&top, &middle, &left, &right, &keyed, &unfocusable, &under})
      if (b->isFocused()) return b->gameObject().name();
    return "";
  };
  tap("MenuDown");  // nothing focused yet: the top-left one
  EXPECT_EQ(focused(), "Top");
  EXPECT_EQ(top.look(), UiLook::Hover);
  // From Middle, the two buttons in the row below are equally far: their centres are 300 to either
  // side and 200 down. The tie goes to Left. MenuRight on Right and MenuUp on Top leave the focus
  // where it is, so it does not wrap around, and the keyed button straight above Top is passed
  // over.
  const struct {
    const char* press;
    const char* focus;
  } moves[] = {{"MenuDown", "Middle"}, {"MenuDown", "Left"}, {"MenuRight", "Right"}, {"MenuRight", "Right"},
               {"MenuUp", "Middle"},   {"MenuUp", "Top"},    {"MenuUp", "Top"}};
  for (const auto& m : moves) {
    tap(m.press);
    EXPECT_EQ(focused(), m.focus) << m.press;
  }
  EXPECT_TRUE(calls().empty());

  input.pressButton("Submit");
  frame();
  EXPECT_TRUE(top.isPressed());
  input.releaseButton("Submit");
  frame();
  EXPECT_EQ(calls(), (std::vector<std::string>{"Gui.Steer 1", "Gui.Steer 0"}));

  // One physical key may be both a direction and a button's key: the focus wins.
  calls().clear();
  input.pressButton("MenuDown");
  input.pressButton("Jump");
  frame();
  EXPECT_EQ(focused(), "Middle");
  EXPECT_FALSE(keyed.isPressed());
  input.releaseButton("MenuDown");
  input.releaseButton("Jump");
  frame();
  EXPECT_TRUE(calls().empty());

  // A focused button switched off loses the focus; Submit then presses nothing.
  middle.gameObject().setActive(false);
  frame();
  tap("Submit");
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(focused(), "");
}

// The mouse's rules in Input, the same for the desktop's mouse and a script's
// pointer: a press on a button is the button's alone; elsewhere it holds the
// buttons bound to it, and a left press on the left half is a touch as well.
TEST_F(UiTest, MousePressesOnButtonsAreTheUisAndElsewhereTheGames) {
  Button& up = button("Up", {100, 100, 200, 100}, 2);
  input.bindMouseButton(Input::kLeftMouseButton, "Fire");
  input.bindMouseButton(1, "Slide");
  frame();
  struct Case {
    const char* what;
    int mouseButton;
    Vec2 at;
    bool buttonPressed, pointerDown, fire, slide;
    int touches;
  };
  // The screen is 1920 wide, so x 960 is exactly the middle, and it still counts as the left half.
  // A right press on the button presses nothing and is not passed on either: "Slide" stays up. The
  // right button never moves the pointer's own down state.
  const Case cases[] = {
      {"left on the button", 0, {150, 150}, true, true, false, false, 0},
      {"left beside it, on the left half", 0, {700, 150}, false, true, true, false, 1},
      {"left on the middle line", 0, {960, 150}, false, true, true, false, 1},
      {"left on the right half", 0, {1500, 150}, false, true, true, false, 0},
      {"right on the button", 1, {150, 150}, false, false, false, false, 0},
      {"right beside it", 1, {700, 150}, false, false, false, true, 0},
  };
  for (const Case& c : cases) {
    input.pressMouse(c.mouseButton, c.at);
    input.pressMouse(c.mouseButton, c.at);  // a second press of a held button changes nothing
    frame();
    EXPECT_EQ(up.isPressed(), c.buttonPressed) << c.what;
    EXPECT_EQ(input.isPointerDown(), c.pointerDown) << c.what;
    EXPECT_EQ(input.isButtonDown("Fire"), c.fire) << c.what;
    EXPECT_EQ(input.isButtonDown("Slide"), c.slide) << c.what;
    ASSERT_EQ(input.touchCount(), c.touches) << c.what;
    if (c.touches) {
      EXPECT_EQ(input.touch(0).id, Input::kMouseTouchId) << c.what;
    }

    // Moves the mouse 300 up, from y 150 to 450, which takes it off the button at y 100..200. The
    // release then happens away from where the press was, and must still end whatever the press
    // started.
    input.moveMouse(c.at + Vec2{0, 300});
    frame();
    if (c.touches) {
      EXPECT_EQ(input.touch(0).phase, TouchPhase::Moved) << c.what << ": the touch follows";
    }
    input.releaseMouse(c.mouseButton, c.at + Vec2{0, 300});
    frame();
    // The touch count is checked after a second frame, which leaves the first one for the touch to
    // be seen as ended before it is dropped.
    frame();
    EXPECT_FALSE(up.isPressed()) << c.what;
    EXPECT_FALSE(input.isPointerDown() || input.isButtonDown("Fire") || input.isButtonDown("Slide"))
        << c.what;
    EXPECT_EQ(input.touchCount(), 0) << c.what;
  }
  // Across the six cases the button was pressed once, by the left press on it. The doubled
  // pressMouse calls and the right press on the button have added nothing.
  EXPECT_EQ(calls(), (std::vector<std::string>{"Gui.Steer 2", "Gui.Steer 0"}));
}

TEST_F(UiTest, TouchesPressButtonsAndGameplayCanTellThem) {
  Button& up = button("Up", {100, 100, 200, 100}, 2);
  Button& down = button("Down", {100, 300, 200, 100}, 1);
  frame();

  input.touchBegan(1, {150, 150});
  input.touchBegan(2, {150, 350});
  input.touchBegan(3, {1500, 500});  // on the play area
  frame();
  EXPECT_TRUE(up.isPressed());
  EXPECT_TRUE(down.isPressed());
  EXPECT_EQ(calls(), (std::vector<std::string>{"Gui.Steer 2", "Gui.Steer 1"}));
  // Touches are read by index here, not by id: index 0 is the touch with id 1 on the first button,
  // and index 2 is the one with id 3 on the play area.
  EXPECT_TRUE(Ui::isOverButton(input.touch(0).position));
  EXPECT_FALSE(Ui::isOverButton(input.touch(2).position));

  input.touchMoved(1, {1000, 150});  // slides off: still held
  input.touchEnded(2, {150, 350});
  frame();
  EXPECT_TRUE(up.isPressed());
  EXPECT_FALSE(down.isPressed());
  input.touchEnded(1, {1000, 150});
  frame();
  EXPECT_FALSE(up.isPressed());
  // Each button releases for its own finger, so Steer 0 appears twice: first when touch 2 ends on
  // the second button, then when touch 1 ends far from the button it had been holding.
  EXPECT_EQ(calls(), (std::vector<std::string>{"Gui.Steer 2", "Gui.Steer 1", "Gui.Steer 0", "Gui.Steer 0"}));

  pointer({150, 150}, false);
  EXPECT_TRUE(Ui::pointerOverButton());
  pointer({1500, 500}, false);
  EXPECT_FALSE(Ui::pointerOverButton());
}

TEST_F(UiTest, ButtonSwitchedOffWhilePressedForgetsThePress) {
  // The button's own press hides its panel (a pause button).
  GameObject& panel = world.createObject("Panel");
  panel.addComponent<UiProbe>();
  Button& b = button("Pause", {100, 100, 100, 100}, 0, &panel);
  // Replaces the press call that button() had bound, but keeps the release call to Gui's Steer. As
  // HideSelf logs nothing, an entry in the log at the end could come from nothing but a release
  // that should not have happened.
  ASSERT_TRUE(b.onPress.set(panel, "UiProbe.HideSelf"));
  frame();
  pointer({150, 150}, true);
  EXPECT_FALSE(panel.activeSelf());
  EXPECT_FALSE(b.isPressed());
  panel.setActive(true);
  pointer({150, 150}, false);  // the release finds no press to end
  EXPECT_TRUE(calls().empty());
}

TEST_F(UiTest, ClickMakesBothCallsForScripts) {
  Button& b = button("Up", {100, 100, 100, 100}, 2);
  // No frame is run in this test: click(), press() and release() make their calls at once. press()
  // leaves the button held until release(), and both click() and press() return false, without a
  // call, when the button is not interactable.
  EXPECT_TRUE(b.click());
  EXPECT_EQ(calls(), (std::vector<std::string>{"Gui.Steer 2", "Gui.Steer 0"}));
  calls().clear();
  EXPECT_TRUE(b.press());
  EXPECT_TRUE(b.isPressed());
  b.release();
  EXPECT_EQ(calls(), (std::vector<std::string>{"Gui.Steer 2", "Gui.Steer 0"}));
  calls().clear();
  b.interactable = false;
  EXPECT_FALSE(b.click());
  EXPECT_FALSE(b.press());
  EXPECT_TRUE(calls().empty());
}

// Every way of pressing a button clicks once per press, however many
// holders take it; a button made silent never does.
TEST_F(UiTest, EveryPressOfAButtonClicksOnceUnlessItIsSilent) {
  Button& b = button("Play", {100, 100, 100, 100}, 1);
  b.key = "Jump";
  Button& fire = button("Fire", {300, 100, 100, 100}, 2);
  fire.key = "Fire";
  fire.clickSound = false;
  frame();
  // The recorder is shared, so its record is cleared before each case to keep the counts separate.
  // Counting plays of the click clip alone keeps other sounds out of the result.
  RecordingSoundBackend& rec = recordingSoundBackend();
  const struct {
    const char* how;
    std::function<void()> press;
    int clicks;
  } cases[] = {
      {"the pointer",
       [&] {
         pointer({150, 150}, true), pointer({150, 150}, false);
       },
       1},
      {"its key, with the pointer holding it too",
       [&] {
         input.pressButton("Jump"), frame(), pointer({150, 150}, true), input.releaseButton("Jump"), frame(),
             pointer({150, 150}, false);
       },
       1},
      {"a script", [&] { b.click(); }, 1},
      {"a silent button, by key and pointer",
       [&] {
         input.pressButton("Fire"), frame(), input.releaseButton("Fire"), frame(), pointer({350, 150}, true),
             pointer({350, 150}, false);
       },
       0},
      {"one that cannot be pressed",
       [&] {
         b.interactable = false, b.click(), pointer({150, 150}, true), pointer({150, 150}, false),
         b.interactable = true;
       },
       0},
  };
  for (const auto& c : cases) {
    rec.clear();
    c.press();
    EXPECT_EQ(rec.playCount(Button::kClickClip), c.clicks) << c.how;
  }
}

// ---------------------------------------------------------------- calls from data

TEST_F(UiTest, ButtonCallsAreReadAndCheckedWithTheScene) {
  std::vector<GameObject*> roots;
  std::string error;
  ASSERT_TRUE(buildSceneText(world, R"({"objects": [
      {"name": "GuiController", "components": [{"type": "UiProbe"}]},
      {"name": "Canvas", "children": [
        {"name": "Shop", "components": [
          {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "size": [100, 100]},
          {"type": "Image"},
          {"type": "Button", "key": "Submit",
           "onPress": {"target": "GuiController", "call": "UiProbe.Load", "arg": "UpGrade"},
           "onRelease": {"target": "GuiController", "call": "UiProbe.Scale", "arg": 2}}]}]}]})",
                             "menu.json", roots, error))
      << error;
  ASSERT_EQ(roots.size(), 2u);
  Button* b = roots[1]->findChild("Shop")->getComponent<Button>();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->key, "Submit");
  EXPECT_EQ(b->onPress.target.get(), roots[0]);
  // The scene gives the whole number 2, but Scale takes a float, so the argument has to be stored
  // as a float when it is read. Invoking the call below then logs "2.000000".
  EXPECT_TRUE(std::holds_alternative<float>(b->onRelease.arg));  // an int where a float is taken
  EXPECT_TRUE(b->onPress.invoke());
  EXPECT_TRUE(b->onRelease.invoke());
  EXPECT_EQ(calls(),
            (std::vector<std::string>{"GuiController.Load UpGrade", "GuiController.Scale 2.000000"}));

  struct Bad {
    const char* call;
    const char* says;
  };
  // Each entry has one mistake, paired with a piece of text that the error must contain. The
  // object named B exists but carries no UiProbe, so that entry tests the missing component,
  // whereas "Nowhere" tests the missing object.
  const Bad bad[] = {
      {R"({"target": "Nowhere", "call": "UiProbe.Pause"})", "Nowhere"},
      {R"({"target": "G", "call": "UiProbe.Fly"})", "Fly"},
      {R"({"target": "G", "call": "Nothing.Pause"})", "Nothing"},
      {R"({"target": "G", "call": "Pause"})", "Type.operation"},
      {R"({"target": "G", "call": "UiProbe.Steer"})", "needs an int"},
      {R"({"target": "G", "call": "UiProbe.Steer", "arg": "two"})", "takes an int"},
      {R"({"target": "G", "call": "UiProbe.Pause", "arg": 1})", "no argument"},
      {R"({"target": "B", "call": "UiProbe.Pause"})", "has no UiProbe"},
      {R"({"target": "G", "call": "UiProbe.Pause", "args": 1})", "unknown key"},
  };
  for (const Bad& c : bad) {
    SCOPED_TRACE(c.call);
    std::string text = std::string(R"({"objects": [{"name": "G", "components": [{"type": "UiProbe"}]},
        {"name": "B", "components": [{"type": "UiRect"}, {"type": "Button", "onPress": )") +
                       c.call + "}]}]}";
    // Roots and error are reused by all the cases and cleared first, so that text left by an
    // earlier failure cannot satisfy the checks of this one.
    roots.clear();
    error.clear();
    EXPECT_FALSE(buildSceneText(world, text, "bad.json", roots, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    // Whatever the mistake, the message must also name the property it was found in, so that the
    // reader of a scene can find the place.
    EXPECT_NE(error.find("onPress"), std::string::npos) << error;
  }
}

TEST_F(UiTest, CopiesOfATemplateCallTheirOwnObjects) {
  std::string error;
  GameObject* t = buildTemplateText(world, R"({"name": "Popup", "components": [{"type": "UiProbe"}],
      "children": [{"name": "Ok", "components": [{"type": "UiRect"},
        {"type": "Button", "onPress": {"target": "", "call": "UiProbe.Pause"}}]}]})",
                                    "popup.json", "Popup", error);
  ASSERT_NE(t, nullptr) << error;
  // The template's button calls the template's own root. The copy has to point to its own root
  // instead, and the template must keep its target, or a click on one popup would act on another
  // object. The "(Clone)" in the log confirms that the copy was called.
  GameObject& copy = world.instantiate(*t);
  Button* b = copy.findChild("Ok")->getComponent<Button>();
  EXPECT_EQ(b->onPress.target.get(), &copy);  // re-pointed into the copy
  EXPECT_EQ(t->findChild("Ok")->getComponent<Button>()->onPress.target.get(), t);
  b->click();
  EXPECT_EQ(calls(), (std::vector<std::string>{"Popup(Clone).Pause"}));
}

// ---------------------------------------------------------------- other elements

TEST_F(UiTest, SliderFillsItsShareOfTheRange) {
  struct Case {
    float min, max, value;
    float fill;  // fraction of the width
  };
  // The fill is (value - min) / (max - min): for 12.5 in 10..20 that is 2.5 / 10 = 0.25, or 200 of
  // the 800 pixels. Values outside the range are clamped, so 150 of 100 fills it and -5 empties
  // it. An empty range, 5..5, must give 0 rather than a division by zero.
  const Case cases[] = {
      {0, 100, 50, 0.5f}, {0, 100, 100, 1},       {0, 100, 0, 0}, {0, 100, 150, 1},
      {0, 100, -5, 0},    {10, 20, 12.5f, 0.25f}, {5, 5, 5, 0},
  };
  GameObject& o = rect("ProgessBar", {100, 100, 800, 40});
  auto& s = o.addComponent<Slider>();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " at " << c.value);
    s.minValue = c.min;
    s.maxValue = c.max;
    // Set after both limits, so the value is clamped to this case's range and not to the previous
    // one's.
    s.setValue(c.value);
    EXPECT_NEAR(s.normalizedValue(), c.fill, 1e-6);
    EXPECT_GE(s.value(), std::min(c.min, c.max));
    EXPECT_LE(s.value(), std::max(c.min, c.max));
    frame();
    const DrawList& l = world.system<DrawSystem>()->drawList();
    // An empty slider paints its background alone; the fill is left out altogether, not painted
    // with zero width.
    ASSERT_EQ(l.items().size(), c.fill > 0 ? 2u : 1u);
    expectRect(l.items()[0].rect, {100, 100, 800, 40});  // the background first
    if (c.fill > 0) expectRect(l.items()[1].rect, {100, 100, 800 * c.fill, 40});
  }
}

TEST_F(UiTest, TextsScaleWithTheCanvasAndLabelsWithoutRectsStandInTheWorld) {
  input.setScreenSize(960, 540);  // half the reference resolution
  GameObject& hud = rect("Level", {100, 100, 300, 60});
  auto& level = hud.addComponent<Text>();
  level.text = "02";
  level.fontSize = 40;
  level.alignment = TextAlign::Right;

  GameObject& popup = world.createObject("vida(Clone)");
  popup.transform().setPosition({3, 1, 0});
  auto& gain = popup.addComponent<Text>();
  gain.text = "+200";
  gain.fontSize = 50;

  frame();
  const DrawList& l = world.system<DrawSystem>()->drawList();
  ASSERT_EQ(l.items().size(), 2u);
  const DrawItem& w = l.items()[0];  // world first
  EXPECT_EQ(w.layer, DrawLayer::World);
  EXPECT_EQ(l.text(w), "+200");
  // A label without a rectangle is sized in world units, where its font size of 50 becomes 0.5,
  // and the screen's size plays no part. The label with a rectangle is scaled by 540 / 1080 = 0.5
  // instead: its font goes from 40 to 20 and its rectangle from (100, 100, 300, 60) to (50, 50,
  // 150, 30).
  EXPECT_FLOAT_EQ(w.fontSize, 0.5f);
  EXPECT_EQ(w.sortingOrder, kWorldUiSortingOrder);
  expectRect(w.rect, {2.5f, 0.5f, 1, 1});
  const DrawItem& u = l.items()[1];
  EXPECT_EQ(u.layer, DrawLayer::Ui);
  EXPECT_EQ(l.text(u), "02");
  EXPECT_EQ(u.align, TextAlign::Right);
  EXPECT_FLOAT_EQ(u.fontSize, 20);
  expectRect(u.rect, {50, 50, 150, 30});
}

}  // namespace

// ---------------------------------------------------------------- without items

namespace {

// What the UI's handling saw and did in one play of the same scene.
struct UiPlay {
  std::vector<std::string> calls;
  std::vector<std::string> targets;  // every frame's hit targets: object, button or not, rectangle
  size_t items = 0;                  // draw items over all frames
};

// Builds one fixed scene, plays one fixed script on it, and returns what happened. The flag is the
// sole difference between two plays, so a difference in calls or targets comes from it. It sets up
// its own Input and World instead of using the fixture, since two complete plays are needed in one
// test.
UiPlay playButtons(bool items) {
  calls().clear();
  Input input;
  installInput(&input);
  input.setScreenSize(1920, 1080);
  UiPlay play;
  {
    // The world lives in an inner block, so it is destroyed while the Input is still installed.
    // The results are copied into `play` before the block ends.
    World world;
    world.system<DrawSystem>()->setBuildsItems(items);
    GameObject& cam = world.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.addComponent<Camera>();
    GameObject& gui = world.createObject("Gui");
    gui.addComponent<UiProbe>();
    // The return type is written out because a lambda would otherwise deduce a plain GameObject
    // and try to return a copy of it.
    auto rect = [&](const char* name, Rect r, GameObject* parent = nullptr) -> GameObject& {
      GameObject& o = world.createObject(name, parent);
      auto& u = o.addComponent<UiRect>();
      u.anchorMin = u.anchorMax = u.pivot = {0, 0};
      u.position = {r.x, r.y};
      u.size = {r.w, r.h};
      return o;
    };
    auto button = [&](const char* name, Rect r, int command) -> Button& {
      GameObject& o = rect(name, r);
      o.addComponent<UiImage>();
      auto& b = o.addComponent<Button>();
      b.onPress.set(gui, "UiProbe.Steer", command);
      b.onRelease.set(gui, "UiProbe.Steer", 0);
      return b;
    };
    button("A", {100, 100, 200, 100}, 1);
    Button& b = button("B", {100, 400, 200, 100}, 2);
    button("Keyed", {600, 100, 200, 100}, 3).key = "Fire";
    button("Covered", {600, 400, 200, 100}, 4);
    // A label that catches the pointer for its button, one that does not
    // catch it over A, a hidden image over A, a panel over Covered, a slider.
    rect("Caption", {0, 0, 200, 100}, &b.gameObject()).addComponent<Text>().raycastTarget = true;
    rect("Note", {100, 100, 200, 100}).addComponent<Text>().text = "A";
    rect("Ghost", {100, 100, 200, 100}).addComponent<UiImage>().visible = false;
    rect("Panel", {550, 350, 300, 200}).addComponent<UiImage>();
    rect("Progress", {1000, 100, 400, 40}).addComponent<Slider>().setValue(30);
    GameObject& popup = world.createObject("Popup");  // in the world: no target
    popup.addComponent<Text>().raycastTarget = true;

    DrawSystem& ds = *world.system<DrawSystem>();
    auto frame = [&] {
      world.frame(kFrame);
      play.items += ds.drawList().items().size();
      for (const HitTarget& h : ds.hitTargets()) {
        // Targets refer to objects by handle, so each has to be resolved to get a name, and "?"
        // stands for one that no longer resolves. The text also holds the rectangle, and the
        // entries keep their order, so comparing two lists compares names, geometry and order at
        // once.
        auto* o = static_cast<GameObject*>(handles().resolve(h.object));
        play.targets.push_back((o ? o->name() : "?") + (h.button.generation ? " button " : " ") +
                               std::to_string(h.rect.x) + "," + std::to_string(h.rect.y) + "," +
                               std::to_string(h.rect.w) + "," + std::to_string(h.rect.h));
      }
    };
    auto tap = [&](const char* name) {
      input.pressButton(name);
      frame();
      input.releaseButton(name);
      frame();
    };
    auto click = [&](Vec2 at) {
      input.setPointerPosition(at);
      input.setPointerButton(true);
      frame();
      input.setPointerButton(false);
      frame();
    };
    // The first frame paints the scene, so the first click already has targets to hit.
    frame();
    click({150, 150});  // A, through the label and the hidden image
    click({150, 450});  // B, through its caption
    click({700, 450});  // the panel covers Covered
    tap("Fire");        // Keyed
    tap("MenuDown");    // the focus: the top-left focusable button
    // The first tap gives the focus to B, the higher of the two buttons that can take it, and this
    // one moves it down to A. Keyed has its own key and Covered lies under the panel, so neither
    // is a candidate. Submit then presses A, which is the last Steer 1 in the expected log.
    tap("MenuDown");
    tap("Submit");
    play.calls = calls();
  }
  installInput(nullptr);
  return play;
}

}  // namespace

// The headless program builds no draw items; the buttons must still be found,
// covered, focused and pressed by their keys exactly as on the screen.
TEST(UiWithoutItemsTest, PointerFocusAndKeysSeeTheSameTargetsWithAndWithoutItems) {
  // The plays run one after the other, and each clears the shared log and takes its own copy, so
  // they do not mix.
  const UiPlay shown = playButtons(true), headless = playButtons(false);
  EXPECT_EQ(shown.calls,
            (std::vector<std::string>{"Gui.Steer 1", "Gui.Steer 0", "Gui.Steer 2", "Gui.Steer 0",
                                      "Gui.Steer 3", "Gui.Steer 0", "Gui.Steer 1", "Gui.Steer 0"}));
  EXPECT_EQ(headless.calls, shown.calls);
  // Two empty lists would compare equal, so this makes sure that there was something to compare.
  // The item counts at the end do the same for the flag: they show that one play built draw items
  // and the other did not.
  EXPECT_FALSE(shown.targets.empty());
  EXPECT_EQ(headless.targets, shown.targets);
  EXPECT_GT(shown.items, 0u);
  EXPECT_EQ(headless.items, 0u);
}
