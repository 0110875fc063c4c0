// SDL events through the player's bindings into the engine's Input, and a
// click pushed on SDL's event queue reaching a UI button's operation.

#ifdef RUNFIRE_HAVE_SDL

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "platform/Describe.h"
#include "platform/Drawing.h"
#include "platform/Log.h"
#include "platform/Ui.h"
#include "platform/World.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlTestSupport.h"

namespace {

using namespace rf;

// The state is derived from the type, so the two cannot disagree. The key is given by its key code
// alone; no scancode is set.
SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat;
  e.key.keysym.sym = sym;
  return e;
}
SDL_Event down(SDL_Keycode sym) { return key(SDL_KEYDOWN, sym); }
SDL_Event up(SDL_Keycode sym) { return key(SDL_KEYUP, sym); }

// Coordinates are window coordinates with y growing downwards. SDL gives mouse events it makes
// from a touch the id SDL_TOUCH_MOUSEID in which; 0 stands here for a real mouse.
SDL_Event mouse(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.type = type;
  e.button.which = which;
  e.button.button = button;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event motion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

// which is the instance id SDL gives a connected pad, and it is what tells the holds of two pads
// apart.
SDL_Event pad(Uint32 type, SDL_JoystickID which, SDL_GameControllerButton b) {
  SDL_Event e{};
  e.type = type;
  e.cbutton.which = which;
  e.cbutton.button = static_cast<Uint8>(b);
  e.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  return e;
}
// The default id 7 is shared by padDown, padUp and axis, so a press and its release come from the
// same pad unless a case says otherwise.
SDL_Event padDown(SDL_GameControllerButton b, SDL_JoystickID which = 7) {
  return pad(SDL_CONTROLLERBUTTONDOWN, which, b);
}
SDL_Event padUp(SDL_GameControllerButton b, SDL_JoystickID which = 7) {
  return pad(SDL_CONTROLLERBUTTONUP, which, b);
}

// SDL's stick values run from -32768 to 32767 and trigger values from 0 to 32767. From rest, -9000
// on the vertical axis must press nothing and -20000 must press.
SDL_Event axis(SDL_GameControllerAxis a, Sint16 value, SDL_JoystickID which = 7) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = which;
  e.caxis.axis = static_cast<Uint8>(a);
  e.caxis.value = value;
  return e;
}

// SDL gives finger positions as fractions of the window, 0 to 1 with y downwards, not as pixels.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// Broken settings are reported with the parser's message first; std::get then throws, because the
// variant holds the string, and so the test stops there.
Bindings bindingsOf(const char* settings) {
  if (!settings) return Bindings::defaults();
  auto parsed = Bindings::parse(settings, "test settings");
  if (auto* e = std::get_if<std::string>(&parsed)) ADD_FAILURE() << *e;
  return std::get<Bindings>(parsed);
}

// ---------------------------------------------------------------- bindings

struct BindingCase {
  // Also becomes the name of the generated test, so it must be unique in its list and made of
  // letters, digits and underscores.
  const char* name;
  const char* settings;  // null: the defaults
  std::vector<SDL_Event> events;
  // The full answer: a button of the four checked that is not named here must be up.
  std::set<std::string> held;
};

class BindingsFromEvents : public ::testing::TestWithParam<BindingCase> {};

// The events of a case all fall into one frame, and what counts is the state they leave behind. A
// key pressed and let go within the case therefore leaves its button up.
TEST_P(BindingsFromEvents, HoldTheBoundButtons) {
  const BindingCase& c = GetParam();
  rftest::startSdl();
  Bindings bindings = bindingsOf(c.settings);
  Input in;
  SdlInput sdl(bindings, in);
  // Window and pixel sizes are equal, so one window coordinate is one pixel.
  sdl.setWindowSize(1280, 720, 1280, 720);
  for (const SDL_Event& e : c.events) sdl.handle(e);
  in.beginFrame();
  for (const char* b : {"Jump", "Slide", "Fire", "Pause"})
    EXPECT_EQ(in.isButtonDown(b), c.held.count(b) == 1) << c.name << ": " << b;
}

// Naming keys for a button replaces its default keys: K jumps, Up and Space no longer do. Buttons
// the text does not mention, such as Slide, keep theirs.
const char* kRebindJump = R"({"buttons": {"Jump": {"keys": ["K"]}}})";
// Written in small letters, while SDL's own name is "Left Shift": the lookup must ignore case.
const char* kShiftFires = R"({"buttons": {"Fire": {"keys": ["left shift"]}}})";
// A trigger is an axis for SDL, with no button event of its own, so this binding has to work
// through axis motion.
const char* kTriggerFires = R"({"buttons": {"Fire": {"gamepad": ["righttrigger"]}}})";

// A button stays down while at least one of its sources holds it. With W and Up both down, letting
// Up go leaves Jump held by W, and the same goes for button A on two pads. An auto-repeated key
// down adds no second hold, so one key up ends it. A key up with no key down before it must not
// take away the hold of W. A stick that pressed at -20000 still holds at -12000, and going
// straight to 20000 lets Jump go as it presses Slide.
INSTANTIATE_TEST_SUITE_P(
    Cases, BindingsFromEvents,
    ::testing::Values(
        BindingCase{"up_jumps", nullptr, {down(SDLK_UP)}, {"Jump"}},
        BindingCase{"w_and_space_jump_too", nullptr, {down(SDLK_w), down(SDLK_SPACE)}, {"Jump"}},
        BindingCase{"down_slides", nullptr, {down(SDLK_DOWN)}, {"Slide"}},
        BindingCase{"j_fires", nullptr, {down(SDLK_j)}, {"Fire"}},
        BindingCase{"escape_pauses", nullptr, {down(SDLK_ESCAPE)}, {"Pause"}},
        BindingCase{"unbound_key", nullptr, {down(SDLK_k)}, {}},
        BindingCase{"let_go", nullptr, {down(SDLK_UP), up(SDLK_UP)}, {}},
        BindingCase{"other_key_still_holds", nullptr, {down(SDLK_w), down(SDLK_UP), up(SDLK_UP)}, {"Jump"}},
        // the key went down while another window had the focus
        BindingCase{"key_up_without_its_key_down", nullptr, {down(SDLK_w), up(SDLK_UP)}, {"Jump"}},
        BindingCase{"key_repeat_is_no_second_hold",
                    nullptr,
                    {down(SDLK_UP), key(SDL_KEYDOWN, SDLK_UP, true), up(SDLK_UP)},
                    {}},
        BindingCase{"file_rebinds_jump", kRebindJump, {down(SDLK_k)}, {"Jump"}},
        BindingCase{"file_replaces_the_defaults", kRebindJump, {down(SDLK_UP), down(SDLK_SPACE)}, {}},
        BindingCase{"file_keeps_other_buttons", kRebindJump, {down(SDLK_DOWN)}, {"Slide"}},
        BindingCase{"key_names_in_any_case", kShiftFires, {down(SDLK_LSHIFT)}, {"Fire"}},
        BindingCase{
            "left_mouse_fires", nullptr, {mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 900, 300)}, {"Fire"}},
        BindingCase{
            "right_mouse_unbound", nullptr, {mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 900, 300)}, {}},
        BindingCase{"mouse_made_from_a_touch",
                    nullptr,
                    {mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 900, 300, SDL_TOUCH_MOUSEID)},
                    {}},
        BindingCase{"pad_a_jumps", nullptr, {padDown(SDL_CONTROLLER_BUTTON_A)}, {"Jump"}},
        BindingCase{"pad_dpad_up_jumps", nullptr, {padDown(SDL_CONTROLLER_BUTTON_DPAD_UP)}, {"Jump"}},
        BindingCase{"pad_dpad_down_slides", nullptr, {padDown(SDL_CONTROLLER_BUTTON_DPAD_DOWN)}, {"Slide"}},
        BindingCase{"pad_x_fires", nullptr, {padDown(SDL_CONTROLLER_BUTTON_X)}, {"Fire"}},
        BindingCase{
            "pad_right_shoulder_fires", nullptr, {padDown(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER)}, {"Fire"}},
        BindingCase{"pad_start_pauses", nullptr, {padDown(SDL_CONTROLLER_BUTTON_START)}, {"Pause"}},
        BindingCase{"pad_button_let_go",
                    nullptr,
                    {padDown(SDL_CONTROLLER_BUTTON_A), padUp(SDL_CONTROLLER_BUTTON_A)},
                    {}},
        BindingCase{"two_pads_hold_apart",
                    nullptr,
                    {padDown(SDL_CONTROLLER_BUTTON_A, 1), padDown(SDL_CONTROLLER_BUTTON_A, 2),
                     padUp(SDL_CONTROLLER_BUTTON_A, 1)},
                    {"Jump"}},
        // SDL's y axes grow downwards: up is negative
        BindingCase{"stick_up_jumps", nullptr, {axis(SDL_CONTROLLER_AXIS_LEFTY, -20000)}, {"Jump"}},
        BindingCase{"stick_down_slides", nullptr, {axis(SDL_CONTROLLER_AXIS_LEFTY, 20000)}, {"Slide"}},
        BindingCase{"stick_a_little_up", nullptr, {axis(SDL_CONTROLLER_AXIS_LEFTY, -9000)}, {}},
        BindingCase{"stick_back_to_the_middle",
                    nullptr,
                    {axis(SDL_CONTROLLER_AXIS_LEFTY, -20000), axis(SDL_CONTROLLER_AXIS_LEFTY, 0)},
                    {}},
        BindingCase{"stick_easing_off_still_holds",
                    nullptr,
                    {axis(SDL_CONTROLLER_AXIS_LEFTY, -20000), axis(SDL_CONTROLLER_AXIS_LEFTY, -12000)},
                    {"Jump"}},
        BindingCase{"stick_from_up_to_down",
                    nullptr,
                    {axis(SDL_CONTROLLER_AXIS_LEFTY, -20000), axis(SDL_CONTROLLER_AXIS_LEFTY, 20000)},
                    {"Slide"}},
        BindingCase{"trigger_bound_in_the_file",
                    kTriggerFires,
                    {axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000)},
                    {"Fire"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SdlInput, FocusLossLetsEverythingGo) {
  rftest::startSdl();
  Bindings bindings = Bindings::defaults();
  Input in;
  SdlInput sdl(bindings, in);
  sdl.setWindowSize(1280, 720, 1280, 720);
  sdl.handle(down(SDLK_UP));
  // A second source of another kind: Jump is held by a key and Slide by the stick, so releaseAll
  // has to clear both.
  sdl.handle(axis(SDL_CONTROLLER_AXIS_LEFTY, 20000));
  in.beginFrame();
  ASSERT_TRUE(in.isButtonDown("Jump"));
  sdl.releaseAll();
  in.beginFrame();
  EXPECT_FALSE(in.isButtonDown("Jump"));
  EXPECT_FALSE(in.isButtonDown("Slide"));
  // Back in focus, the same key and stick work again at once.
  sdl.handle(down(SDLK_UP));
  // The same value as before the release, with no centre position in between. The stick's
  // remembered state must have been dropped too, or this event would bring no new press.
  sdl.handle(axis(SDL_CONTROLLER_AXIS_LEFTY, 20000));
  in.beginFrame();
  // isButtonPressed asks for a press that is new in this frame, which is stricter than being down.
  // No key up was sent, so it depends on releaseAll having forgotten the key.
  EXPECT_TRUE(in.isButtonPressed("Jump"));
  EXPECT_TRUE(in.isButtonPressed("Slide"));
}

// ---------------------------------------------------------------- pointer and touches

struct PointerCase {
  const char* name;
  // The window size is in the coordinates SDL uses for mouse events, the pixel size is what is
  // drawn. They differ on high density screens.
  int windowW, windowH, pixelW, pixelH;
  std::vector<SDL_Event> first, second;  // fed before two frames
  // About the mouse pointer alone: a finger leaves it up and at (0, 0).
  bool pointerDown;
  Vec2 pointer;  // after the second frame, engine pixels (y up)
  int touches;   // in the second frame
  // Touch 0 is the one made from the mouse. The finger cases expect 1, although SDL calls that
  // finger 555, so SDL's ids are not passed on.
  int touchId = 0;
  TouchPhase phase = TouchPhase::Began;
  // These and the two fields above are compared when a touch is expected; otherwise their values
  // do not matter.
  Vec2 touchAt, touchDelta;
};

class PointerAndTouches : public ::testing::TestWithParam<PointerCase> {};

// Two frames are needed because a phase such as Moved or Ended, and a movement delta, exist in
// relation to the frame before. Cases with an empty first list show what a first event does.
TEST_P(PointerAndTouches, BecomeEnginePixelsAndTouches) {
  const PointerCase& c = GetParam();
  rftest::startSdl();
  Bindings bindings = Bindings::defaults();
  Input in;
  SdlInput sdl(bindings, in);
  sdl.setWindowSize(c.windowW, c.windowH, c.pixelW, c.pixelH);
  for (const SDL_Event& e : c.first) sdl.handle(e);
  in.beginFrame();
  for (const SDL_Event& e : c.second) sdl.handle(e);
  in.beginFrame();
  EXPECT_EQ(in.isPointerDown(), c.pointerDown) << c.name;
  EXPECT_EQ(in.pointerPosition(), c.pointer) << c.name;
  // An ASSERT and not an EXPECT, because touch(0) below may be asked for only if there is a touch.
  ASSERT_EQ(in.touchCount(), c.touches) << c.name;
  if (c.touches == 0) return;
  const Touch& t = in.touch(0);
  EXPECT_EQ(t.id, c.touchId) << c.name;
  EXPECT_EQ(t.phase, c.phase) << c.name;
  // Compared exactly: the finger fractions used are quarters and halves, which floats hold without
  // rounding.
  EXPECT_EQ(t.position, c.touchAt) << c.name;
  EXPECT_EQ(t.deltaPosition, c.touchDelta) << c.name;
}

// The height is flipped from SDL's downward y: a press at 500 in a 720 pixel window is 220 from
// the bottom. Dragging to 400 gives 320, a delta of +100. A mouse press at x 300 also makes a
// touch, one at 900, on the right half, does not. A finger at (0.25, 0.75) lands on 0.25 × 1280 =
// 320 and 0.25 × 720 = 180. In the high density window both axes are doubled, so (100, 60) becomes
// 200 and (360 - 60) × 2 = 600.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointerAndTouches,
    ::testing::Values(PointerCase{"press_on_the_left_half_is_a_touch",
                                  1280,
                                  720,
                                  1280,
                                  720,
                                  {},
                                  {mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 300, 500)},
                                  true,
                                  {300, 220},
                                  1,
                                  0,
                                  TouchPhase::Began,
                                  {300, 220},
                                  {0, 0}},
                      PointerCase{"press_on_the_right_half_is_no_touch",
                                  1280,
                                  720,
                                  1280,
                                  720,
                                  {},
                                  {mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 900, 500)},
                                  true,
                                  {900, 220},
                                  0,
                                  0,
                                  TouchPhase::Began,
                                  {},
                                  {}},
                      PointerCase{"drag_up_moves_the_touch_up",
                                  1280,
                                  720,
                                  1280,
                                  720,
                                  {mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 300, 500)},
                                  {motion(300, 400)},
                                  true,
                                  {300, 320},
                                  1,
                                  0,
                                  TouchPhase::Moved,
                                  {300, 320},
                                  {0, 100}},
                      PointerCase{"letting_go_ends_the_touch",
                                  1280,
                                  720,
                                  1280,
                                  720,
                                  {mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 300, 500)},
                                  {mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 300, 450)},
                                  false,
                                  {300, 270},
                                  1,
                                  0,
                                  TouchPhase::Ended,
                                  {300, 270},
                                  {0, 50}},
                      PointerCase{"moving_without_a_press",
                                  1280,
                                  720,
                                  1280,
                                  720,
                                  {},
                                  {motion(10, 20)},
                                  false,
                                  {10, 700},
                                  0,
                                  0,
                                  TouchPhase::Began,
                                  {},
                                  {}},
                      PointerCase{"mouse_events_made_from_touches",
                                  1280,
                                  720,
                                  1280,
                                  720,
                                  {},
                                  {mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 300, 500, SDL_TOUCH_MOUSEID),
                                   motion(300, 400, SDL_TOUCH_MOUSEID)},
                                  false,
                                  {0, 0},
                                  0,
                                  0,
                                  TouchPhase::Began,
                                  {},
                                  {}},
                      PointerCase{"finger_on_the_screen",
                                  1280,
                                  720,
                                  1280,
                                  720,
                                  {},
                                  {finger(SDL_FINGERDOWN, 555, 0.25f, 0.75f)},
                                  false,
                                  {0, 0},
                                  1,
                                  1,
                                  TouchPhase::Began,
                                  {320, 180},
                                  {0, 0}},
                      PointerCase{"finger_swipe_down",
                                  1280,
                                  720,
                                  1280,
                                  720,
                                  {finger(SDL_FINGERDOWN, 555, 0.25f, 0.5f)},
                                  {finger(SDL_FINGERMOTION, 555, 0.25f, 0.75f)},
                                  false,
                                  {0, 0},
                                  1,
                                  1,
                                  TouchPhase::Moved,
                                  {320, 180},
                                  {0, -180}},
                      // A window of 640 × 360 coordinates drawn with 1280 × 720 pixels.
                      PointerCase{"high_density_window",
                                  640,
                                  360,
                                  1280,
                                  720,
                                  {},
                                  {motion(100, 60)},
                                  false,
                                  {200, 600},
                                  0,
                                  0,
                                  TouchPhase::Began,
                                  {},
                                  {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- a click on a UI button

std::vector<std::string>& clicks() {
  // A static list, so that it can still be read after the World and the probe in it are gone. It
  // also survives from case to case, which is why the test clears it first.
  static std::vector<std::string> c;
  return c;
}

class SdlClickProbe : public Component {
 public:
  // Gives the two methods the names under which a Button can reach them, as in
  // "SdlClickProbe.Pressed".
  static void describe(TypeBuilder<SdlClickProbe>& d) {
    d.op("Pressed", &SdlClickProbe::Pressed).op("Released", &SdlClickProbe::Released);
  }
  void Pressed() { clicks().push_back("Pressed"); }
  void Released() { clicks().push_back("Released"); }
};
RF_COMPONENT(SdlClickProbe)

struct ClickCase {
  const char* name;
  int x, y;  // window coordinates, y down
  Uint32 which;
  // Expected operations in call order; empty when the click must not reach the button.
  std::vector<std::string> calls;
  bool fires;  // the press also holds "Fire"
};

class ClickOnButton : public ::testing::TestWithParam<ClickCase> {};

// Follows a click the whole way: pushed on SDL's queue, polled, handled by SdlInput, stored in
// Input, found by the UI during world.frame and turned into a call on a component of another
// object.
TEST_P(ClickOnButton, CallsItsOperationsThroughSdlEvents) {
  const ClickCase& c = GetParam();
  rftest::startSdl();
  clicks().clear();
  Input in;
  // World takes no Input as an argument; the installed one is shared through this call and has to
  // be in place before frames run.
  installInput(&in);
  Bindings bindings = Bindings::defaults();
  SdlInput sdl(bindings, in);
  sdl.setWindowSize(1280, 720, 1280, 720);
  {
    // The inner scope ends the world while the Input is still installed, and before the calls are
    // compared.
    World world;
    GameObject& cam = world.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.addComponent<Camera>();
    GameObject& gui = world.createObject("Gui");
    gui.addComponent<SdlClickProbe>();
    // 300 × 200 reference pixels, 100 from the lower left corner: on a 1280 × 720
    // screen x 66.7 to 266.7 and y 66.7 to 200 from the bottom, so window y 520 to 653.
    GameObject& b = world.createObject("Fire Button");
    auto& r = b.addComponent<UiRect>();
    // With anchors and pivot all at the lower left, position is the distance between the button's
    // lower left corner and the screen's. The screen factor here is 2/3: 100 becomes 66.7, and the
    // size 300 × 200 becomes 200 × 133.3.
    r.anchorMin = r.anchorMax = {0, 0};
    r.pivot = {0, 0};
    r.position = {100, 100};
    r.size = {300, 200};
    b.addComponent<UiImage>();
    auto& button = b.addComponent<Button>();
    // set takes the object and a "Type.Operation" name. A name that did not fit would leave the
    // button with nothing to call, so the test stops here.
    ASSERT_TRUE(button.onPress.set(gui, "SdlClickProbe.Pressed"));
    ASSERT_TRUE(button.onRelease.set(gui, "SdlClickProbe.Released"));

    // Empties SDL's queue into SdlInput. It has to run between a push and the frame that should
    // see the event.
    auto pump = [&] {
      SDL_Event e;
      while (SDL_PollEvent(&e)) sdl.handle(e);
    };
    pump();                 // whatever the driver queued before
    world.frame(1.0 / 60);  // the button is drawn: the pointer can find it
    SDL_Event press = mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, c.x, c.y, c.which);
    SDL_Event release = mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, c.x, c.y, c.which);
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on error.
    ASSERT_EQ(SDL_PushEvent(&press), 1) << SDL_GetError();
    pump();
    world.frame(1.0 / 60);
    // Checked between press and release, while the mouse is down. A press that lands on the button
    // belongs to the UI and must not fire as well; one beside it falls through to the Fire binding
    // of the left mouse button.
    EXPECT_EQ(in.isButtonDown("Fire"), c.fires) << c.name;
    ASSERT_EQ(SDL_PushEvent(&release), 1) << SDL_GetError();
    pump();
    // The release needs a frame of its own to reach the button before the world ends.
    world.frame(1.0 / 60);
  }
  // Takes the pointer back before in, a local of this test, goes out of scope.
  installInput(nullptr);
  EXPECT_EQ(clicks(), c.calls) << c.name;
}

// Height 600 in the window is 120 from the bottom, inside the button's 66.7 to 200. Height 120 is
// 600 from the bottom and far above it. At x 400 the click is right of the edge at 266.7. The
// mouse event made from a touch does neither: no operation is called and Fire is not held.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClickOnButton,
    ::testing::Values(ClickCase{"on_the_button", 150, 600, 0, {"Pressed", "Released"}, false},
                      // where the button would be if y counted up from the bottom
                      ClickCase{"mirrored_height", 150, 120, 0, {}, true},
                      ClickCase{"beside_it", 400, 600, 0, {}, true},
                      ClickCase{"mouse_made_from_a_touch", 150, 600, SDL_TOUCH_MOUSEID, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the settings file

struct SettingsCase {
  // Names the test and also the file written for it. Both suites write into one folder, so a name
  // used in both would mean the same file.
  const char* name;
  const char* text;
  const char* says;  // part of the one-line error
};

class BadSettingsFile : public ::testing::TestWithParam<SettingsCase> {};

std::filesystem::path writeSettings(const SettingsCase& c) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "runfire-sdl-settings";
  std::filesystem::create_directories(dir);
  std::filesystem::path file = dir / (std::string(c.name) + ".json");
  // The unnamed stream closes at the end of this statement, so the text is on disk before the path
  // is returned. A file left by an earlier run is overwritten.
  std::ofstream(file) << c.text;
  return file;
}

// A key name SDL does not know is a player's typo: one line naming the file
// and the key, and that key alone is left unbound; the game still starts.
TEST_P(BadSettingsFile, UnknownKeysAreLoggedNamingTheFileAndLeftOut) {
  const SettingsCase& c = GetParam();
  rftest::startSdl();
  std::filesystem::path file = writeSettings(c);
  ::testing::internal::CaptureStderr();
  auto loaded = SdlInput::loadSettings(file);
  // Reading the captured text also ends the capture, so it comes before the first ASSERT, which
  // could leave the test.
  const std::string log = ::testing::internal::GetCapturedStderr();
  // A wrong key name still gives Bindings and not the error string.
  ASSERT_TRUE(std::holds_alternative<Bindings>(loaded)) << c.name;
  EXPECT_NE(log.find(file.string() + ":"), std::string::npos) << log;
  EXPECT_NE(log.find(c.says), std::string::npos) << log;
  // The first line break must be the last character, which means exactly one line. For an empty
  // log both sides would be npos, but the two searches above have already failed then.
  EXPECT_EQ(log.find('\n'), log.size() - 1) << log;
}

// The index counts from 0, so keys[1] is the second entry. "Up" before it is a known name and is
// not reported.
INSTANTIATE_TEST_SUITE_P(Cases, BadSettingsFile,
                         ::testing::Values(SettingsCase{
                             "unknown_key_name", R"({"buttons": {"Jump": {"keys": ["Up", "Jupm Key"]}}})",
                             "buttons.Jump.keys[1]: 'Jupm Key'"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Anything else wrong in the file is logged in one line and keeps its default.
class WrongSettingsEntry : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(WrongSettingsEntry, IsLoggedAndKeepsTheDefaults) {
  const SettingsCase& c = GetParam();
  rftest::startSdl();
  std::filesystem::path file = writeSettings(c);
  LogCapture log;
  auto loaded = SdlInput::loadSettings(file);
  // The message is evaluated when the check fails, which is when the variant holds the string.
  ASSERT_TRUE(std::holds_alternative<Bindings>(loaded)) << std::get<std::string>(loaded);
  // The whole set is compared, so a case may contain nothing but its wrong entry; a valid change
  // beside it would make the results differ.
  EXPECT_EQ(std::get<Bindings>(loaded), Bindings::defaults());
  // Stops the test unless there is exactly one line, since the checks below index the first.
  ASSERT_EQ(log.lines().size(), 1u);
  // rfind with start 0 can match at the beginning alone, so this asks whether the line starts with
  // the file's path and a colon.
  EXPECT_EQ(log.lines()[0].rfind(file.string() + ":", 0), 0u) << log.lines()[0];
  EXPECT_NE(log.lines()[0].find(c.says), std::string::npos) << log.lines()[0];
}

// The wrong entries go from the whole text to a single value: JSON cut off in the middle, a word
// where a number belongs, a number that is well-formed JSON but too large for a double (1e999,
// where the limit is about 1.8e308), and an unknown gamepad name.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrongSettingsEntry,
    ::testing::Values(SettingsCase{"broken_json", R"({"buttons": {"Jump": )", ":"},
                      SettingsCase{"volume_not_a_number", R"({"volume": {"music": "loud"}})", "volume.music"},
                      SettingsCase{"volume_overflowing", R"({"volume": {"music": 1e999}})", "volume.music"},
                      SettingsCase{"unknown_gamepad_input", R"({"buttons": {"Fire": {"gamepad": ["zz"]}}})",
                                   "zz"}),
    [](const auto& info) { return std::string(info.param.name); });

// No settings file is an ordinary start, not an error. The test relies on no file of this name
// being in the temporary folder.
TEST(SdlInputSettings, MissingFileGivesTheDefaults) {
  rftest::startSdl();
  auto loaded = SdlInput::loadSettings(std::filesystem::temp_directory_path() / "runfire-no-such-input.json");
  ASSERT_TRUE(std::holds_alternative<Bindings>(loaded));
  EXPECT_EQ(std::get<Bindings>(loaded), Bindings::defaults());
}

}  // namespace

#endif  // RUNFIRE_HAVE_SDL
