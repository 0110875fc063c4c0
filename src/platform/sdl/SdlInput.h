#pragma once
// Feeds the engine's Input from SDL events, through the player's Bindings.
//
//   - Keys: every button bound to the key is pressed on key-down and released
//     on key-up; key repeats are ignored. While Input captures a key (a
//     settings screen waits for one), a key-down is handed to
//     Input::captureKey by its SDL name and presses nothing.
//   - Mouse: presses, releases and moves go to Input::pressMouse,
//     releaseMouse and moveMouse as they come, and the settings' mouse
//     bindings ("Fire" is the left button by default) to bindMouseButton;
//     what a press means (the pointer's button, a bound button, a touch on
//     the left half, nothing but the UI's press over a UI button) is Input's
//     rule, the same for a script's pointer.
//   - Touch screens: fingers are touches (ids from 1, so they never meet the
//     mouse's, Input::kMouseTouchId); SDL's mouse events synthesized from
//     touches are ignored, so a finger is never a mouse click as well.
//   - Game controllers: opened when plugged in (also after start-up) and
//     closed when pulled out, their held buttons released. Buttons by SDL's
//     names; a stick pushed past kStickThreshold is its axis name and sign
//     ("lefty-" is up); a trigger past it is its name.
//
// Coordinates: SDL window coordinates (y down) become engine screen pixels
// (y up, the renderer's output size, which differs from the window's on
// high-density displays).
//
// The Bindings and the Input must outlive this object. Events are handled on
// the thread that polls them, between frames.

#include <SDL.h>

#include <array>
#include <filesystem>
#include <span>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/Bindings.h"
#include "platform/Input.h"

namespace rf {

class SdlInput {
 public:
  static constexpr Sint16 kStickThreshold = 16000;

  // Reads a settings file as Bindings::loadFile does and checks every key
  // name with SDL: a name SDL does not know is left unbound and said in one
  // line on stderr naming the file. The error is Bindings::loadFile's.
  static std::variant<Bindings, std::string> loadSettings(const std::filesystem::path& path);
  // The key names of bindings that SDL does not know, as "buttons.Jump.keys: 'Foo'".
  static std::string unknownKeys(const Bindings& bindings);

  SdlInput(const Bindings& bindings, Input& input);
  ~SdlInput();
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  // The window's size in SDL window coordinates and the renderer's output in
  // pixels. Also sets Input's screen size.
  void setWindowSize(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);

  // Feeds one event. True when it was input (and has been used).
  bool handle(const SDL_Event& event);

  // The Bindings' keys changed (a remapped button): the held keys are let go
  // and the keys are mapped afresh.
  void keysChanged();

  // The window lost focus: the key-ups of that time never come, so everything
  // held is let go.
  void releaseAll();

  // A point of the window in engine screen pixels.
  Vec2 toScreen(float windowX, float windowY) const;
  int controllerCount() const { return static_cast<int>(controllers_.size()); }

 private:
  struct Controller {
    SDL_GameController* handle = nullptr;
    // Per axis: -1, 0 or +1 for the sticks; 0 or +1 for the triggers.
    std::array<int, SDL_CONTROLLER_AXIS_MAX> axis{};
    std::vector<SDL_GameControllerButton> held;
  };
  // The Input buttons one physical input drives, held while it is.
  void press(std::span<const std::string> buttons);
  void release(std::span<const std::string> buttons);
  void mapKeys();
  void keyEvent(const SDL_KeyboardEvent& e);
  void mouseButton(const SDL_MouseButtonEvent& e);
  void mouseMotion(const SDL_MouseMotionEvent& e);
  void fingerEvent(const SDL_TouchFingerEvent& e);
  void controllerAdded(int deviceIndex);
  void controllerRemoved(SDL_JoystickID id);
  void controllerButton(const SDL_ControllerButtonEvent& e);
  void controllerAxis(const SDL_ControllerAxisEvent& e);
  std::span<const std::string> axisButtons(SDL_GameControllerAxis axis, int direction) const;
  int fingerSlot(SDL_FingerID finger, bool create);

  const Bindings& bindings_;
  Input& input_;
  std::unordered_map<SDL_Keycode, std::vector<std::string>> keys_;
  // Axis names with a sign, so a lookup allocates nothing: [axis][0] is "-", [1] "+".
  std::array<std::array<std::string, 2>, SDL_CONTROLLER_AXIS_MAX> axisNames_;
  std::unordered_map<SDL_JoystickID, Controller> controllers_;
  std::array<SDL_FingerID, Input::kMaxTouches> fingers_{};
  std::array<bool, Input::kMaxTouches> fingerUsed_{};
  std::vector<SDL_Keycode> heldKeys_;  // so a key-up without its key-down is ignored
  float scaleX_ = 1, scaleY_ = 1;
  int pixelW_ = 0, pixelH_ = 0;
  int windowW_ = 0, windowH_ = 0;
};

}  // namespace rf
