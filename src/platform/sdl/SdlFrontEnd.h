#pragma once
// The desktop's front end on SDL: start-up, the window's events, showing a
// frame and keeping to the display's pace. It holds the SDL back ends
// (window, painter, text, sound, input, rewarded video) and knows no game:
// what a focus change or a closed window means is for its owner to decide.
//
// Start-up, in this order (each step only after the one before worked):
//   1. loadInputSettings(), before SDL starts: only a settings file that
//      exists and cannot be read stops the program before any window opens
//      (a wrong entry is logged and keeps its default);
//   2. open(): SDL and its libraries, sound (a machine without a sound device
//      runs silently, saying so on stderr), the window with its renderer,
//      the font (without it texts are not shown), the painter, the rewarded
//      video and the input. Input's screen size is set here, so cameras fit
//      the window as the first scene loads;
//   3. loadAssets(): textures and clips of every picture and sound of the
//      asset folder, made once;
//   4. install(): the sound back end (when a device opened) and the rewarded
//      video become the engine's; the destructor takes them out again.
// The front end must outlive the World that plays through it.
//
// Each frame: poll(), then paint() with the frame's draw list, present(),
// and wait() where the display does not pace the loop itself.
//
// This header includes no SDL, so the program that wires it up does not
// either.

#include <filesystem>
#include <memory>
#include <string>
#include <variant>

#include "platform/Bindings.h"

namespace rf {

class DrawList;
class Input;

class SdlFrontEnd {
 public:
  struct Options {
    int windowWidth = 0, windowHeight = 0;  // window coordinates; 0 takes the settings' size
    bool fullscreen = false;                // or the settings' own choice
    // Fixed frames for a picture (--screenshot): focus changes are not
    // reported and nothing waits.
    bool fixedFrames = false;
    bool videoFails = false;  // the rewarded video answers Failed without showing
  };
  // What happened since the last poll(). Focus changes are reported only
  // when they change: a lost focus has let go of everything held and paused
  // the rewarded video; a gained one has let the video run again.
  // `resized`: the picture's size in pixels changed (the player resized
  // the window, F11, the settings' fullscreen); Input's screen size already
  // follows, and whatever fits a camera to the screen must fit it again.
  struct Events {
    bool closed = false;
    bool focusLost = false;
    bool focusGained = false;
    bool resized = false;
  };

  // A display to open a window on: DISPLAY, WAYLAND_DISPLAY or
  // SDL_VIDEODRIVER is set.
  static bool hasDisplay();
  // The input settings: `file` when it is not empty, else input.json in
  // dataDir, written there with the defaults when it is missing. Key names
  // are checked with SDL; the error is one line naming the file.
  static std::variant<Bindings, std::string> loadInputSettings(const std::filesystem::path& file,
                                                               const std::filesystem::path& dataDir);

  // The settings file's name in the data folder.
  static constexpr const char* kInputFile = "input.json";

  // Writes the window preferences w into the settings file at path, the rest
  // of it kept (Bindings::withWindow), through a new file renamed over it so
  // that a failed write leaves the old one whole. A link at path is left
  // alone. False, with the reason in error, when nothing was written.
  static bool saveWindowPrefs(const std::filesystem::path& path, const Bindings::WindowPrefs& w,
                              std::string& error);
  // The same for the volumes (each 0..1), and for one button's inputs.
  static bool saveVolumes(const std::filesystem::path& path, float music, float effects, std::string& error);
  static bool saveButton(const std::filesystem::path& path, const Bindings::Button& b, std::string& error);

  SdlFrontEnd();
  ~SdlFrontEnd();
  SdlFrontEnd(const SdlFrontEnd&) = delete;
  SdlFrontEnd& operator=(const SdlFrontEnd&) = delete;

  // Step 2. False, with the reason in whyNot, when no window can be had
  // (SDL or the window cannot start); the object is then unusable. The
  // bindings are copied; `input` must outlive this object.
  bool open(const Options& options, const Bindings& bindings, Input& input, std::string& whyNot);
  // Step 3. False, with one line per broken file in `broken`, when some of
  // the asset folder's pictures or sounds cannot be made.
  bool loadAssets(const std::string& assetRoot, std::string& broken);
  // Step 4.
  void install();

  Events poll();
  // Real seconds since the last call (one frame of the display at the first).
  double realFrameTime();
  // The frame's picture (no list: black), with the rewarded video over it.
  // gameSeconds chooses the frames of looping pictures.
  void paint(const DrawList* list, double gameSeconds);
  // Writes what paint() drew as PNG; before present().
  bool saveScreenshot(const std::string& path, std::string& error);
  void present();
  // Whether present() itself waits for the display (vsync, window shown).
  bool presentWaits() const;
  double displayFrameTime() const;
  // Waits until `seconds` have passed since the last wait ended.
  void wait(double seconds);

  // The window as the player left it: fullscreen or not, and the size it
  // last had as a window (kept while fullscreen). After open().
  Bindings::WindowPrefs windowPrefs() const;
  // The player's changes from the settings screen, applied at once. After open().
  void setVolumes(float music, float effects);
  void setFullscreen(bool on);
  // New key bindings (a remapped button), used from the next event on; what
  // is held is let go first. After open().
  void setBindings(const Bindings& bindings);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rf
