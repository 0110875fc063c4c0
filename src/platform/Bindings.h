#pragma once
// The player's settings file: which physical inputs drive each named button
// of Input, the sound volumes and the window preferences.
//
// The file is JSON with comments allowed:
//   {
//     "buttons": { "Jump": { "keys": ["Up", "W", "Space"], "mouse": [], "gamepad": ["a", "dpup", "lefty-"] }
//     }, "volume":  { "music": 0.8, "effects": 1.0 }, "window":  { "fullscreen": false, "width": 1280,
//     "height": 720 }
//   }
// Every section and field is optional; what is left out keeps its default.
// A button listed under "buttons" replaces all of that button's defaults
// (keys, mouse and gamepad together, a list left out being empty); buttons not
// listed keep theirs; new button names are allowed.
//
// Names of physical inputs:
//   - keys: SDL key names ("Up", "W", "Space", "Escape", "Return"), kept as
//     written so the SDL back end can pass them to SDL_GetKeyFromName, which
//     also reports names it does not know; compared here without regard to case;
//   - mouse: "left", "right", "middle", "x1", "x2";
//   - gamepad: SDL game controller names: a button ("a", "start", "dpup",
//     "rightshoulder" ...), a stick direction as axis and sign ("lefty-" is the
//     left stick pushed up, since SDL's y axes grow downwards), or a trigger
//     ("lefttrigger", "righttrigger").
// Mouse and gamepad names are checked and stored in lower case.
//
// The file is read by BindingsParser.cpp. This header includes no SDL; a Bindings is a plain value, built at
// start-up and read by the back end. Lookups allocate nothing.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rf {

class Bindings {
 public:
  struct Button {
    std::string name;                  // the name Input knows the button by ("Jump")
    std::vector<std::string> keys;     // SDL key names, as written in the file
    std::vector<std::string> mouse;    // lower case
    std::vector<std::string> gamepad;  // lower case
    bool operator==(const Button&) const = default;
  };

  struct WindowPrefs {
    bool fullscreen = false;
    int width = 1280, height = 720;  // pixels, when not fullscreen; both above 0
    bool operator==(const WindowPrefs&) const = default;
  };

  // A default-constructed Bindings binds nothing and has the default volumes
  // and window; defaults() is the built-in set.
  Bindings() = default;

  // The built-in settings: "Jump" Up/W/Space, gamepad a/dpup/lefty-; "Slide"
  // Down/S, dpdown/lefty+; "Fire" J and the left mouse button, x/rightshoulder;
  // "Pause" Escape/P, start; for moving between buttons "MenuUp" Up/dpup,
  // "MenuDown" Down/Tab/dpdown, "MenuLeft" Left/dpleft, "MenuRight"
  // Right/dpright and "Submit" Return/Keypad Enter/a; music volume 0.8,
  // effects 1.0; a 1280x720 window.
  static Bindings defaults();

  // Settings text with its "window" section set to w and the rest kept, for
  // a program that remembers its window between runs. The comments before
  // the text's first '{' are kept; those inside it are not. Empty, with the
  // reason in *error, when the text is not a JSON object.
  static std::string withWindow(std::string_view text, const WindowPrefs& w, std::string* error);
  // The same for the "volume" section.
  static std::string withVolumes(std::string_view text, float music, float effects, std::string* error);
  // The same for one entry of the "buttons" section: b's keys, mouse and
  // gamepad inputs written whole (a listed button replaces its defaults), the
  // other buttons of the text kept as written.
  static std::string withButton(std::string_view text, const Button& b, std::string* error);

  // Replaces the settings file at path with edit(its text) through a new file
  // renamed over it, so that a failed write leaves the old one whole. A link
  // at path, or anything but a plain file, is left alone. False, with the
  // reason (naming the file) in error, when nothing was written.
  using Edit = std::string (*)(std::string_view text, const void* what, std::string* error);
  static bool rewriteFile(const std::filesystem::path& path, Edit edit, const void* what, std::string& error);

  // The defaults as a commented settings file, for a program that writes one
  // out when there is none. Parsing it gives defaults().
  static std::string defaultsText();

  // Reads settings text over the defaults; fileName is only used in
  // messages. Nothing in the text is fatal: each wrong entry leaves what it
  // would set at its default (a button its default inputs, a volume or a
  // window field its default value) and adds one line to problems() naming
  // the file and the JSON path ("settings.json: buttons.Jump.keys[1]:
  // expected a key name, got number"). Malformed JSON, an overflowing number
  // (1e999) included, gives the defaults and one line.
  static Bindings read(std::string_view text, const std::string& fileName);

  // As read, but refuses text with any problem: the first problem is the
  // error. For callers that must not run with a half-read file.
  static std::variant<Bindings, std::string> parse(std::string_view text, std::string fileName);

  // Reads the settings file at path as read() does and writes each problem
  // to the debug log, so the program starts with what the file got right. A
  // missing file gives the defaults; the error (one line naming the file) is
  // only for a file that exists and cannot be read.
  static std::variant<Bindings, std::string> loadFile(const std::filesystem::path& path);

  // What read() found wrong, one line each, in the order of the file; empty
  // for defaults() and good files. Not part of equality.
  const std::vector<std::string>& problems() const { return problems_; }

  // Every button, the defaults first in their order, then new names in the
  // order of the file.
  const std::vector<Button>& buttons() const { return buttons_; }
  // The button of that exact name, or null. Valid while this Bindings lives
  // unchanged.
  const Button* findButton(std::string_view name) const;

  // The names of the buttons that a physical input drives, each once, in the
  // order of buttons(); empty for an input bound to nothing. Matching ignores
  // case. The span is valid while this Bindings lives unchanged.
  std::span<const std::string> buttonsForKey(std::string_view keyName) const;
  std::span<const std::string> buttonsForMouse(std::string_view mouseButton) const;
  std::span<const std::string> buttonsForGamepad(std::string_view gamepadInput) const;

  // Gives the button of that name exactly these keys (its mouse and gamepad
  // inputs kept), for a settings screen that remaps it. False, and nothing
  // changes, for a name that is not there. Invalidates spans and pointers
  // handed out before.
  bool setKeys(std::string_view name, std::vector<std::string> keys);

  float musicVolume() const { return music_; }      // 0..1
  float effectsVolume() const { return effects_; }  // 0..1
  const WindowPrefs& window() const { return window_; }

  bool operator==(const Bindings& o) const {
    return buttons_ == o.buttons_ && music_ == o.music_ && effects_ == o.effects_ && window_ == o.window_;
  }

 private:
  // One physical input and the buttons it drives.
  struct Lookup {
    std::string input;
    std::vector<std::string> buttons;
  };
  friend class BindingsReader;

  // ASCII case only: key and button names are ASCII.
  static char lower(char c);
  static bool equalsIgnoringCase(std::string_view a, std::string_view b);

  static std::span<const std::string> lookup(const std::vector<Lookup>& table, std::string_view input);
  void buildLookups();

  std::vector<Button> buttons_;
  std::vector<Lookup> byKey_, byMouse_, byGamepad_;
  float music_ = 0.8f, effects_ = 1.0f;
  WindowPrefs window_;
  std::vector<std::string> problems_;
};

}  // namespace rf
