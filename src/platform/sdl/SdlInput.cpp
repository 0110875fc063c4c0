/*
 * Turns SDL events into calls on the engine's Input, with the player's Bindings deciding which
 * named buttons a key or controller input drives. handle() sorts an event by type and hands it to
 * one small handler; keys and controllers end in press() or release() with a list of button names,
 * while the mouse and fingers pass on positions converted to engine pixels. What is physically
 * down is remembered here per key, finger and controller, so that repeated downs and stray ups
 * change nothing. setWindowSize() has to run before positions mean anything, since the conversion
 * uses its sizes.
 */
#include "platform/sdl/SdlInput.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace rf {

namespace {

// The settings' names of Input's mouse buttons, in Input's numbering.
constexpr const char* kMouseNames[Input::kMouseButtons] = {"left", "right", "middle", "x1", "x2"};

// Input's number of an SDL mouse button; -1 for buttons it has no name for.
int mouseIndex(Uint8 button) {
  // The numbers returned are indices into kMouseNames, so the two must keep the same order.
  switch (button) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    case SDL_BUTTON_X1:
      return 3;
    case SDL_BUTTON_X2:
      return 4;
  }
  return -1;
}

// Triggers rest at 0 and only go positive, so they have one direction and are bound by their plain
// name, without a sign.
bool isTrigger(int axis) {
  return axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
}

}  // namespace

// Each entry carries the key's index in its list, as in "buttons.Jump.keys[1]: 'Foo'", joined with
// ", ". The result is empty when SDL knows all the names, and loadSettings() relies on that to
// stay quiet.
std::string SdlInput::unknownKeys(const Bindings& bindings) {
  std::string out;
  for (const Bindings::Button& b : bindings.buttons()) {
    for (size_t i = 0; i < b.keys.size(); ++i) {
      if (SDL_GetKeyFromName(b.keys[i].c_str()) != SDLK_UNKNOWN) continue;
      if (!out.empty()) out += ", ";
      out += "buttons." + b.name + ".keys[" + std::to_string(i) + "]: '" + b.keys[i] + "'";
    }
  }
  return out;
}

std::variant<Bindings, std::string> SdlInput::loadSettings(const std::filesystem::path& path) {
  auto loaded = Bindings::loadFile(path);
  // An error string from loadFile falls past this block and is returned as it came. Unknown names
  // stay inside the returned Bindings; they are skipped later, in mapKeys().
  if (auto* b = std::get_if<Bindings>(&loaded)) {
    // A player's typo must not keep the game from starting: the key is left
    // out (the constructor skips names SDL does not know), said in one line.
    std::string unknown = unknownKeys(*b);
    if (!unknown.empty())
      std::fprintf(stderr, "runfire: %s: unknown key name: %s; that key is not bound\n", path.c_str(),
                   unknown.c_str());
  }
  return loaded;
}

// Keys go through mapKeys() so that keysChanged() can do the same work again later. The mouse
// bindings and the axis names are set up here once. For an axis SDL calls "lefty" the stored pair
// is "lefty-" and "lefty+", in the order axisButtons() indexes.
SdlInput::SdlInput(const Bindings& bindings, Input& input) : bindings_(bindings), input_(input) {
  mapKeys();
  for (int m = 0; m < Input::kMouseButtons; ++m)
    for (const std::string& name : bindings_.buttonsForMouse(kMouseNames[m])) input_.bindMouseButton(m, name);
  for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) {
    const char* name = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(a));
    std::string base = name ? name : "";
    axisNames_[a] = {base + "-", base + "+"};
  }
  heldKeys_.reserve(16);
}

// Rebuilds the table from key code to button names. A button is added to Input even when none of
// its keys is known. Two names in the settings can lead to the same key code, so a button already
// listed for a code is not listed twice; one key-down then presses it once.
void SdlInput::mapKeys() {
  keys_.clear();
  for (const Bindings::Button& b : bindings_.buttons()) {
    input_.addButton(b.name);
    for (const std::string& k : b.keys) {
      SDL_Keycode code = SDL_GetKeyFromName(k.c_str());
      if (code == SDLK_UNKNOWN) continue;
      std::vector<std::string>& names = keys_[code];
      if (std::find(names.begin(), names.end(), b.name) == names.end()) names.push_back(b.name);
    }
  }
}

// The releases have to come before mapKeys(): keys_ still holds the old mapping, the one under
// which the held keys were pressed. After the remap those names could be gone and their buttons
// would stay down. With heldKeys_ emptied, the later key-ups of those keys are ignored.
void SdlInput::keysChanged() {
  for (SDL_Keycode code : heldKeys_)
    if (auto it = keys_.find(code); it != keys_.end()) release(it->second);
  heldKeys_.clear();
  mapKeys();
}

// An entry can lack a handle, because the button and axis handlers create one for an id they have
// not met; there is nothing to close then.
SdlInput::~SdlInput() {
  for (auto& [id, c] : controllers_)
    if (c.handle) SDL_GameControllerClose(c.handle);
}

// The scale is output pixels per window unit, and 1 when the window has no size, which avoids
// dividing by zero. Call it again whenever the window or its output changes size, or pointer
// positions drift away from what is drawn.
void SdlInput::setWindowSize(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight) {
  windowW_ = windowWidth, windowH_ = windowHeight;
  pixelW_ = pixelWidth, pixelH_ = pixelHeight;
  scaleX_ = windowWidth > 0 ? static_cast<float>(pixelWidth) / windowWidth : 1;
  scaleY_ = windowHeight > 0 ? static_cast<float>(pixelHeight) / windowHeight : 1;
  input_.setScreenSize(pixelWidth, pixelHeight);
}

// Scales first, then flips y against the output height. With an 800x600 window drawn at 1600x1200,
// the point (100, 50) becomes (200, 1200 - 100) = (200, 1100).
Vec2 SdlInput::toScreen(float x, float y) const {
  return {x * scaleX_, static_cast<float>(pixelH_) - y * scaleY_};
}

void SdlInput::press(std::span<const std::string> buttons) {
  for (const std::string& b : buttons) input_.pressButton(b);
}

void SdlInput::release(std::span<const std::string> buttons) {
  for (const std::string& b : buttons) input_.releaseButton(b);
}

bool SdlInput::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      keyEvent(e.key);
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // SDL also sends mouse events made from touches; these are left to the finger events, and
      // false tells the caller that this one was not used.
      if (e.button.which == SDL_TOUCH_MOUSEID) return false;
      mouseButton(e.button);
      return true;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
      mouseMotion(e.motion);
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      fingerEvent(e.tfinger);
      return true;
    case SDL_CONTROLLERDEVICEADDED:
      controllerAdded(e.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      controllerRemoved(e.cdevice.which);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      controllerButton(e.cbutton);
      return true;
    case SDL_CONTROLLERAXISMOTION:
      controllerAxis(e.caxis);
      return true;
  }
  return false;
}

// Three states decide here: whether the key is already in heldKeys_, whether Input is capturing,
// and whether the key is bound. Keys without a binding are still recorded as held, so the
// bookkeeping does not depend on the mapping.
void SdlInput::keyEvent(const SDL_KeyboardEvent& e) {
  if (e.repeat) return;
  SDL_Keycode code = e.keysym.sym;
  auto held = std::find(heldKeys_.begin(), heldKeys_.end(), code);
  if (e.type == SDL_KEYDOWN) {
    // Checked before capturing, so a key that is already down cannot become the captured answer.
    if (held != heldKeys_.end()) return;
    if (input_.isCapturingKey()) {  // the key is the answer to a question, and drives nothing
      // The captured key is not added to heldKeys_, so its key-up is dropped below and releases no
      // button that was never pressed.
      input_.captureKey(SDL_GetKeyName(code));
      return;
    }
    heldKeys_.push_back(code);
  } else {
    if (held == heldKeys_.end()) return;  // went down before the window had focus
    heldKeys_.erase(held);
  }
  auto it = keys_.find(code);
  if (it == keys_.end()) return;
  if (e.type == SDL_KEYDOWN)
    press(it->second);
  else
    release(it->second);
}

void SdlInput::mouseButton(const SDL_MouseButtonEvent& e) {
  Vec2 p = toScreen(static_cast<float>(e.x), static_cast<float>(e.y));
  if (e.type == SDL_MOUSEBUTTONDOWN)
    input_.pressMouse(mouseIndex(e.button), p);
  else
    input_.releaseMouse(mouseIndex(e.button), p);
}

void SdlInput::mouseMotion(const SDL_MouseMotionEvent& e) {
  input_.moveMouse(toScreen(static_cast<float>(e.x), static_cast<float>(e.y)));
}

// Finds the slot of a finger, or takes the lowest free one when create is set. SDL's finger ids
// can be any number, while Input gets small ids, so the slot index stands in for the finger until
// it lifts. Returns -1 for an unknown finger without create, or when all kMaxTouches slots are
// taken; fingerEvent() then ignores the event.
int SdlInput::fingerSlot(SDL_FingerID finger, bool create) {
  for (size_t i = 0; i < fingers_.size(); ++i)
    if (fingerUsed_[i] && fingers_[i] == finger) return static_cast<int>(i);
  if (!create) return -1;
  for (size_t i = 0; i < fingers_.size(); ++i) {
    if (fingerUsed_[i]) continue;
    fingerUsed_[i] = true;
    fingers_[i] = finger;
    return static_cast<int>(i);
  }
  return -1;
}

void SdlInput::fingerEvent(const SDL_TouchFingerEvent& e) {
  // Finger positions are fractions of the window, y down.
  Vec2 p{e.x * static_cast<float>(pixelW_), static_cast<float>(pixelH_) - e.y * static_cast<float>(pixelH_)};
  // Only a finger-down may take a slot. The moves and the lift of a finger that got none, or whose
  // slot releaseAll() cleared, find nothing and are dropped.
  int slot = fingerSlot(e.fingerId, e.type == SDL_FINGERDOWN);
  if (slot < 0) return;
  int id = slot + 1;  // 0 is the mouse's
  if (e.type == SDL_FINGERDOWN) {
    input_.touchBegan(id, p);
  } else if (e.type == SDL_FINGERMOTION) {
    input_.touchMoved(id, p);
  } else {
    input_.touchEnded(id, p);
    // Freed after touchEnded, so the next finger down can reuse the slot and with it the same id.
    fingerUsed_[slot] = false;
  }
}

// SDL numbers a device by its index when it is added but by its instance id in later events, so
// the table is keyed by instance id. An entry without a handle, made by an earlier event, does not
// count as known and gets its handle here.
void SdlInput::controllerAdded(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (auto it = controllers_.find(id); it != controllers_.end() && it->second.handle)
    return;  // known already
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (!c) return;
  controllers_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))].handle = c;
}

// The ups for a controller that has been pulled out will not arrive, so the buttons and axis
// directions recorded as held are released here, before the entry with that record is erased.
void SdlInput::controllerRemoved(SDL_JoystickID id) {
  auto it = controllers_.find(id);
  if (it == controllers_.end()) return;
  Controller& c = it->second;
  for (SDL_GameControllerButton b : c.held)
    if (const char* name = SDL_GameControllerGetStringForButton(b))
      release(bindings_.buttonsForGamepad(name));
  for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
    if (c.axis[a] != 0) release(axisButtons(static_cast<SDL_GameControllerAxis>(a), c.axis[a]));
  if (c.handle) SDL_GameControllerClose(c.handle);
  controllers_.erase(it);
}

void SdlInput::controllerButton(const SDL_ControllerButtonEvent& e) {
  auto button = static_cast<SDL_GameControllerButton>(e.button);
  const char* name = SDL_GameControllerGetStringForButton(button);
  if (!name) return;
  Controller& c = controllers_[e.which];
  auto held = std::find(c.held.begin(), c.held.end(), button);
  if (e.type == SDL_CONTROLLERBUTTONDOWN) {
    if (held != c.held.end()) return;
    c.held.push_back(button);
    press(bindings_.buttonsForGamepad(name));
  } else {
    if (held == c.held.end()) return;
    c.held.erase(held);
    release(bindings_.buttonsForGamepad(name));
  }
}

// The Input buttons for one direction of an axis. A trigger is looked up by its plain name
// whatever the direction; a stick uses the names prepared in the constructor.
std::span<const std::string> SdlInput::axisButtons(SDL_GameControllerAxis axis, int direction) const {
  if (isTrigger(axis)) {
    const char* name = SDL_GameControllerGetStringForAxis(axis);
    return name ? bindings_.buttonsForGamepad(name) : std::span<const std::string>{};
  }
  return bindings_.buttonsForGamepad(axisNames_[axis][direction > 0 ? 1 : 0]);
}

// Turns an analogue value into -1, 0 or +1 and acts only when that changes. With a threshold of
// 16000, a stick at 17000 presses, at 9000 it still holds, and at 7000 it releases; coming back up
// to 9000 does not press again.
void SdlInput::controllerAxis(const SDL_ControllerAxisEvent& e) {
  if (e.axis >= SDL_CONTROLLER_AXIS_MAX) return;
  auto axis = static_cast<SDL_GameControllerAxis>(e.axis);
  Controller& c = controllers_[e.which];
  int& state = c.axis[axis];
  int v = e.value;
  // Pushed past the threshold counts; it lets go below half of it, so a
  // stick resting near the threshold does not chatter.
  int now = 0;
  if (v >= kStickThreshold || (state > 0 && v >= kStickThreshold / 2))
    now = 1;
  else if (!isTrigger(axis) && (v <= -kStickThreshold || (state < 0 && v <= -kStickThreshold / 2)))
    now = -1;
  if (now == state) return;
  // The old direction is released before the new one is pressed, so a stick thrown from one side
  // straight to the other never holds both.
  if (state != 0) release(axisButtons(axis, state));
  state = now;
  if (now != 0) press(axisButtons(axis, now));
}

// The records here must be cleared together with Input's. If a key stayed in heldKeys_, its next
// key-down would be taken for a repeat and lost. Controllers stay open, and a stick still pushed
// presses again with its next motion event past the threshold.
void SdlInput::releaseAll() {
  input_.releaseAll();
  heldKeys_.clear();
  fingerUsed_ = {};
  for (auto& [id, c] : controllers_) {
    c.held.clear();
    c.axis = {};
  }
}

}  // namespace rf
