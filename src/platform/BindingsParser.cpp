/*
 * Turns settings text into a Bindings and writes changed sections back into such text. Reading
 * starts from a complete Bindings: readOnto() parses the text and a BindingsReader overwrites what
 * the text sets correctly, collecting a line for each wrong entry. read() lays the player's text
 * over defaults(), which is itself the built-in text read over an empty Bindings. Both then call
 * buildLookups(), since the reader changes only the button list. The with... functions go the
 * other way, from JSON to text, and build no Bindings.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/Bindings.h"
#include "platform/JsonReader.h"

// The settings file format (Bindings.h) into a Bindings.

namespace rf {

namespace {

// Keeps the order of the file, so new buttons come in the order written.
using Json = nlohmann::ordered_json;

constexpr std::string_view kMouseButtons[] = {"left", "right", "middle", "x1", "x2"};

// Written in lower case because names from the file are lowered before they are compared. Sticks
// and triggers have their own lists, since only sticks take a sign.
constexpr std::string_view kGamepadButtons[] = {"a",
                                                "b",
                                                "x",
                                                "y",
                                                "back",
                                                "guide",
                                                "start",
                                                "leftstick",
                                                "rightstick",
                                                "leftshoulder",
                                                "rightshoulder",
                                                "dpup",
                                                "dpdown",
                                                "dpleft",
                                                "dpright",
                                                "misc1",
                                                "paddle1",
                                                "paddle2",
                                                "paddle3",
                                                "paddle4",
                                                "touchpad"};
constexpr std::string_view kGamepadSticks[] = {"leftx", "lefty", "rightx", "righty"};
constexpr std::string_view kGamepadTriggers[] = {"lefttrigger", "righttrigger"};

// N is deduced from the array, so one function serves lists of different lengths. The match is
// exact, so callers lower the name first.
template <size_t N>
bool isOneOf(std::string_view s, const std::string_view (&names)[N]) {
  return std::find(std::begin(names), std::end(names), s) != std::end(names);
}

// Why a gamepad input name is wrong, or nothing when it is right.
std::optional<std::string> gamepadProblem(const std::string& name) {
  if (isOneOf(name, kGamepadButtons) || isOneOf(name, kGamepadTriggers)) return std::nullopt;
  // The test for an empty name comes first: back() needs a character, and size() - 1 would wrap
  // around. "lefty-" is cut to "lefty" and accepted, while "a+" is cut to "a", which is no stick,
  // and ends as unknown.
  if (!name.empty() && (name.back() == '+' || name.back() == '-')) {
    std::string_view axis(name.data(), name.size() - 1);
    if (isOneOf(axis, kGamepadSticks)) return std::nullopt;
  }
  // Reached with a bare "lefty", which gets a message of its own showing the two spellings that
  // would work.
  if (isOneOf(name, kGamepadSticks))
    return "a stick axis needs a direction: \"" + name + "+\" or \"" + name + "-\"";
  return "unknown gamepad input \"" + name + "\"";
}

}  // namespace

// Applies one parsed settings file onto a Bindings. A wrong entry is
// reported and leaves what it would have set at its default: a button keeps
// its default inputs, a volume or window field its default value.
class BindingsReader {
 public:
  // Only a reference to out is kept, and the reading methods write straight into it, so it must
  // outlive the reader.
  BindingsReader(Bindings& out, const std::string& fileName) : out_(out), r_(fileName) {}

  std::vector<std::string> problems() const { return r_.errors(); }

  void read(const Json& root) {
    if (!r_.object(root, "top level")) return;
    // Sections are handled in file order, and a problem in one does not stop the others from being
    // read.
    for (auto it = root.begin(); it != root.end(); ++it) {
      if (it.key() == "buttons")
        readButtons(it.value());
      else if (it.key() == "volume")
        readVolume(it.value());
      else if (it.key() == "window")
        readWindow(it.value());
      else
        r_.unknownKey(it.key(), {"buttons", "volume", "window"});
    }
  }

 private:
  void readButtons(const Json& buttons) {
    if (!r_.object(buttons, "buttons")) return;
    for (auto entry = buttons.begin(); entry != buttons.end(); ++entry) {
      const std::string& name = entry.key();
      // A button is taken whole or not at all. When readButton() returns nothing, the entry
      // already in out_ stays as it was.
      if (auto button = readButton(name, entry.value())) {
        auto same = [&name](const Bindings::Button& b) { return b.name == name; };
        auto it = std::find_if(out_.buttons_.begin(), out_.buttons_.end(), same);
        // Replacing in place keeps the defaults in their order; a new name goes to the end. The
        // lookups later list buttons in this same order.
        if (it != out_.buttons_.end())
          *it = std::move(*button);
        else
          out_.buttons_.push_back(std::move(*button));
      }
    }
  }

  // The button as the file writes it, or nothing when any of it is wrong.
  std::optional<Bindings::Button> readButton(const std::string& name, const Json& entry) {
    std::string path = "buttons." + name;
    if (name.empty()) {
      r_.fail("buttons", "empty button name");
      return std::nullopt;
    }
    // Catches "jump" when "Jump" exists, which would otherwise become a separate new button.
    // Buttons added earlier from the same file are in the list too, so "Dash" followed by "dash"
    // refuses the second. An exact match is allowed, as that is how a default is replaced.
    for (const Bindings::Button& b : out_.buttons_) {
      if (b.name != name && Bindings::equalsIgnoringCase(b.name, name)) {
        r_.fail(path, "button names are case-sensitive; did you mean \"" + b.name + "\"?");
        return std::nullopt;
      }
    }
    if (!r_.object(entry, path)) return std::nullopt;
    // Starts with empty lists rather than the default's inputs, so a list the file leaves out ends
    // up empty.
    Bindings::Button button{name, {}, {}, {}};
    // Below, readNames() stands to the left of && so that it runs even after an earlier failure;
    // the player then sees the problems of all the lists at once.
    bool good = true;
    for (auto it = entry.begin(); it != entry.end(); ++it) {
      std::string fieldPath = jsonPath(path, it.key());
      if (it.key() == "keys")
        good = readNames(it.value(), fieldPath, "key name", button.keys) && good;
      else if (it.key() == "mouse")
        good = readNames(it.value(), fieldPath, "mouse button", button.mouse) && good;
      else if (it.key() == "gamepad")
        good = readNames(it.value(), fieldPath, "gamepad input", button.gamepad) && good;
      else
        good = r_.unknownKey(fieldPath, {"keys", "mouse", "gamepad"});
    }
    if (!good) return std::nullopt;
    return button;
  }

  // Appends the right names of a list to out and reports the wrong ones. what serves both as the
  // wording of the messages and as the choice of rule. After a false result out may be partly
  // filled, so the caller has to throw it away.
  bool readNames(const Json& list, const std::string& path, const char* what, std::vector<std::string>& out) {
    if (!r_.array(list, path, (std::string(what) + "s").c_str())) return false;
    bool good = true;
    for (size_t i = 0; i < list.size(); ++i) {
      std::string itemPath = jsonPath(path, i);
      const Json& item = list[i];
      if (!item.is_string()) {
        good = r_.fail(itemPath, std::string("expected a ") + what + ", got " + item.type_name());
        // Goes on with the next item, so one bad name does not hide problems further down the
        // list.
        continue;
      }
      const std::string& name = item.get_ref<const std::string&>();
      if (name.empty()) {
        good = r_.fail(itemPath, std::string("empty ") + what);
        continue;
      }
      // A string_view makes the comparisons below look at the characters; comparing what itself
      // with a literal would compare addresses.
      std::string_view kind = what;
      if (kind == "key name") {
        // Key names are taken unchecked and with their case kept, as the known ones belong to SDL.
        out.push_back(name);
      } else if (kind == "mouse button") {
        std::string m = lowered(name);
        if (isOneOf(m, kMouseButtons))
          out.push_back(std::move(m));
        else
          good = r_.fail(itemPath, "unknown mouse button \"" + name +
                                       "\" (the known ones are left, right, middle, x1, x2)");
      } else {
        // Lowered before the check, so "LeftY-" is accepted and stored as "lefty-".
        std::string g = lowered(name);
        if (auto problem = gamepadProblem(g))
          good = r_.fail(itemPath, *problem);
        else
          out.push_back(std::move(g));
      }
    }
    return good;
  }

  void readVolume(const Json& volume) {
    if (!r_.object(volume, "volume")) return;
    for (auto it = volume.begin(); it != volume.end(); ++it) {
      std::string path = jsonPath("volume", it.key());
      // Points at the field to set, or is null for a key that is neither volume. Each volume
      // stands alone: a wrong "music" does not undo a good "effects", unlike the lists of a
      // button.
      float* target = it.key() == "music" ? &out_.music_ : it.key() == "effects" ? &out_.effects_ : nullptr;
      if (!target)
        r_.unknownKey(path, {"music", "effects"});
      else
        r_.number(it.value(), path, 0, 1, *target);
    }
  }

  void readWindow(const Json& window) {
    if (!r_.object(window, "window")) return;
    // Fields are written one by one, so a file that gives only "width" keeps the height already in
    // out_.
    for (auto it = window.begin(); it != window.end(); ++it) {
      std::string path = jsonPath("window", it.key());
      if (it.key() == "fullscreen")
        r_.boolean(it.value(), path, out_.window_.fullscreen);
      else if (it.key() == "width" || it.key() == "height")
        r_.integer(it.value(), path, 1, kMaxWindowSide,
                   it.key() == "width" ? out_.window_.width : out_.window_.height);
      else
        r_.unknownKey(path, {"fullscreen", "width", "height"});
    }
  }

  // Changes ASCII letters only and leaves other bytes alone, whatever the locale.
  static std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = Bindings::lower(c);
    return out;
  }

  static constexpr int kMaxWindowSide = 100000;  // pixels

  Bindings& out_;
  JsonReader<Json> r_;
};

namespace {

// The settings of a file's text laid over base; problems gets one line per
// wrong entry (malformed JSON: one line, and base unchanged).
Bindings readOnto(Bindings base, std::string_view text, const std::string& fileName,
                  std::vector<std::string>& problems) {
  // base is this function's own copy. A failed parse returns it before any reader exists, so
  // malformed text cannot leave it half changed.
  Json root;
  std::string error;
  if (!parseJson(text, fileName, root, error, &problems)) {
    problems.push_back(error);
    return base;
  }
  BindingsReader reader(base, fileName);
  reader.read(root);
  // problems() returns a copy that lives as long as the loop, so its strings can be moved out.
  for (std::string& p : reader.problems()) problems.push_back(std::move(p));
  return base;
}

}  // namespace

// This text is also the source of defaults(), so changing a value here changes the built-in
// settings. It must read without a single problem, or the first call of defaults() aborts the
// program.
std::string Bindings::defaultsText() {
  return R"(// Runfire settings.
//
// "buttons" says which keys, mouse buttons and gamepad inputs drive each game
// button. A button written here replaces all of its defaults (keys, mouse and
// gamepad together, a list left out being empty); buttons left out keep
// theirs, and new buttons may be added.
//   keys:    SDL key names, in any case: "Up", "W", "Space", "Escape",
//            "Return", "Left Shift", "Keypad 8" ...
//   mouse:   "left", "right", "middle", "x1", "x2"
//   gamepad: buttons "a", "b", "x", "y", "back", "guide", "start",
//            "leftstick", "rightstick", "leftshoulder", "rightshoulder",
//            "dpup", "dpdown", "dpleft", "dpright"; a stick direction is its
//            axis and a sign ("lefty-" is the left stick pushed up, "lefty+"
//            down, "leftx-" left); triggers "lefttrigger", "righttrigger".
{
  "buttons": {
    "Jump": { "keys": ["Up", "W", "Space"], "mouse": [], "gamepad": ["a", "dpup", "lefty-"] },
    "Slide": { "keys": ["Down", "S"], "mouse": [], "gamepad": ["dpdown", "lefty+"] },
    "Fire": { "keys": ["J"], "mouse": ["left"], "gamepad": ["x", "rightshoulder"] },
    "Pause": { "keys": ["Escape", "P"], "mouse": [], "gamepad": ["start"] },
    // Moving between the buttons of a screen, and pressing the one picked.
    "MenuUp": { "keys": ["Up"], "mouse": [], "gamepad": ["dpup"] },
    "MenuDown": { "keys": ["Down", "Tab"], "mouse": [], "gamepad": ["dpdown"] },
    "MenuLeft": { "keys": ["Left"], "mouse": [], "gamepad": ["dpleft"] },
    "MenuRight": { "keys": ["Right"], "mouse": [], "gamepad": ["dpright"] },
    "Submit": { "keys": ["Return", "Keypad Enter"], "mouse": [], "gamepad": ["a"] }
  },
  // Volumes from 0 (silent) to 1 (full).
  "volume": { "music": 0.8, "effects": 1.0 },
  // The window; width and height in pixels are used when not fullscreen.
  "window": { "fullscreen": false, "width": 1280, "height": 720 }
}
)";
}

namespace {
// The text with one top-level section replaced, its leading comments kept.
std::string withSection(std::string_view text, const char* name, Json value, std::string* error) {
  // The last two arguments turn exceptions off and comments on: bad text gives a discarded value,
  // tested next, instead of a throw.
  Json j = Json::parse(text.begin(), text.end(), nullptr, false, true);
  if (j.is_discarded() || !j.is_object()) {
    if (error) *error = "not a JSON object";
    return {};
  }
  // An existing section keeps its place among the others, because this JSON type remembers order;
  // a missing one is added at the end.
  j[name] = std::move(value);
  // Parsing drops comments, so the leading ones are copied from the text itself. For a first line
  // "// mine" followed by the brace, brace is 8, and those 8 characters, newline included, go in
  // front of the new JSON.
  const size_t brace = text.find('{');
  std::string out(text.substr(0, brace == std::string_view::npos ? 0 : brace));
  out += j.dump(2);
  out += '\n';
  return out;
}
}  // namespace

std::string Bindings::withWindow(std::string_view text, const WindowPrefs& w, std::string* error) {
  return withSection(text, "window",
                     Json{{"fullscreen", w.fullscreen}, {"width", w.width}, {"height", w.height}}, error);
}

std::string Bindings::withVolumes(std::string_view text, float music, float effects, std::string* error) {
  // Hundredths as doubles, so that 0.7f is written 0.7 and not 0.699999988.
  auto hundredths = [](float v) { return std::round(static_cast<double>(v) * 100) / 100; };
  return withSection(text, "volume", Json{{"music", hundredths(music)}, {"effects", hundredths(effects)}},
                     error);
}

std::string Bindings::withButton(std::string_view text, const Button& b, std::string* error) {
  Json j = Json::parse(text.begin(), text.end(), nullptr, false, true);
  if (j.is_discarded() || !j.is_object()) {
    if (error) *error = "not a JSON object";
    return {};
  }
  // withSection() replaces a section whole, so the other buttons have to be copied out first. If
  // "buttons" is missing or is not an object, the section starts empty.
  Json buttons = j.contains("buttons") && j["buttons"].is_object() ? j["buttons"] : Json::object();
  // Empty lists are written too. That matches reading, where a listed button gets nothing from its
  // defaults.
  buttons[b.name] = Json{{"keys", b.keys}, {"mouse", b.mouse}, {"gamepad", b.gamepad}};
  return withSection(text, "buttons", std::move(buttons), error);
}

Bindings Bindings::defaults() {
  // The defaults are written once, as the file the player would edit.
  static const Bindings built = [] {
    std::vector<std::string> problems;
    // Calls readOnto() on an empty Bindings, not read(): read() calls defaults(), which would
    // enter this static's initialisation again while it is still running.
    Bindings b = readOnto(Bindings{}, defaultsText(), "built-in settings", problems);
    // A problem here means the program's own text is wrong, not the player's file, so it stops
    // instead of running with missing buttons.
    if (!problems.empty()) {
      std::fprintf(stderr, "%s\n", problems.front().c_str());
      std::abort();
    }
    b.buildLookups();
    return b;
  }();
  return built;
}

Bindings Bindings::read(std::string_view text, const std::string& fileName) {
  std::vector<std::string> problems;
  // defaults() returns a copy, so the shared built-in set is never changed by a player's text.
  Bindings b = readOnto(defaults(), text, fileName, problems);
  b.problems_ = std::move(problems);
  // The copy came with the lookups of the defaults. Without a rebuild, buttons the text changed
  // would still answer to their old inputs.
  b.buildLookups();
  return b;
}

std::variant<Bindings, std::string> Bindings::parse(std::string_view text, std::string fileName) {
  Bindings b = read(text, fileName);
  // The later problems are dropped, as the caller gets either a complete Bindings or one error
  // line.
  if (!b.problems_.empty()) return b.problems_.front();
  return b;
}

}  // namespace rf
