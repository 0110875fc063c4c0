#include "platform/Bindings.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

namespace rf {

namespace {

// Keeps the order of the file, so new buttons come in the order written.
using Json = nlohmann::ordered_json;

char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lower(c);
  return out;
}

constexpr std::string_view kMouseButtons[] = {"left", "right", "middle", "x1", "x2"};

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

template <size_t N>
bool isOneOf(std::string_view s, const std::string_view (&names)[N]) {
  return std::find(std::begin(names), std::end(names), s) != std::end(names);
}

// Why a gamepad input name is wrong, or nothing when it is right.
std::optional<std::string> gamepadProblem(const std::string& name) {
  if (isOneOf(name, kGamepadButtons) || isOneOf(name, kGamepadTriggers)) return std::nullopt;
  if (!name.empty() && (name.back() == '+' || name.back() == '-')) {
    std::string_view axis(name.data(), name.size() - 1);
    if (isOneOf(axis, kGamepadSticks)) return std::nullopt;
  }
  if (isOneOf(name, kGamepadSticks))
    return "a stick axis needs a direction: \"" + name + "+\" or \"" + name + "-\"";
  return "unknown gamepad input \"" + name + "\"";
}

// Line and column (both from 1, the column in bytes) of the character at a
// parser's byte count: the parser counts the characters it read, the last one
// being the culprit (one past the end when the text stopped too early).
std::pair<int, int> lineAndColumn(std::string_view text, size_t bytesRead) {
  size_t before = std::min(bytesRead > 0 ? bytesRead - 1 : 0, text.size());
  int line = 1;
  size_t lineStart = 0;
  for (size_t i = 0; i < before; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  return {line, static_cast<int>(std::max(bytesRead, lineStart + 1) - lineStart)};
}

// The parser's reason without its own "[json.exception...] parse error at line
// L, column C: " prefix, which would repeat what the message already says.
std::string parseReason(const nlohmann::json::parse_error& e) {
  std::string what = e.what();
  size_t column = what.find("column ");
  if (column != std::string::npos) {
    size_t colon = what.find(": ", column);
    if (colon != std::string::npos) return what.substr(colon + 2);
  }
  return what;
}

// Tracks where the parser is, so a key written twice in one object (the parsed
// value would silently keep the last one) is reported with its path.
class DuplicateKeyFinder {
 public:
  bool operator()(int, Json::parse_event_t event, Json& parsed) {
    using E = Json::parse_event_t;
    if (duplicate_) return true;
    switch (event) {
      case E::object_start:
      case E::array_start:
        enterValue();
        frames_.push_back(Frame{event == E::array_start, -1, {}, {}});
        break;
      case E::key: {
        Frame& f = frames_.back();
        f.key = parsed.get<std::string>();
        if (!f.keys.insert(f.key).second)
          duplicate_ = path(frames_.size()) + ": \"" + f.key + "\" is written twice";
        break;
      }
      case E::value:
        enterValue();
        break;
      case E::object_end:
      case E::array_end:
        frames_.pop_back();
        break;
    }
    return true;
  }

  const std::optional<std::string>& duplicate() const { return duplicate_; }

 private:
  struct Frame {
    bool isArray;
    int index;
    std::string key;
    std::set<std::string> keys;
  };

  void enterValue() {
    if (!frames_.empty() && frames_.back().isArray) ++frames_.back().index;
  }

  // The path of the value the first `depth` frames lead to, minus the last key.
  std::string path(size_t depth) const {
    std::string out;
    for (size_t i = 0; i + 1 < depth; ++i) {
      const Frame& f = frames_[i];
      if (f.isArray)
        out += "[" + std::to_string(f.index) + "]";
      else
        out += (out.empty() ? "" : ".") + f.key;
    }
    return out.empty() ? "top level" : out;
  }

  std::vector<Frame> frames_;
  std::optional<std::string> duplicate_;
};

}  // namespace

// Applies one parsed settings file onto a Bindings, stopping at the first
// error.
class BindingsReader {
 public:
  BindingsReader(Bindings& out, std::string fileName) : out_(out), file_(std::move(fileName)) {}

  const std::optional<std::string>& error() const { return error_; }

  void read(const Json& root) {
    if (!root.is_object())
      return fail("top level", std::string("expected an object, got ") + root.type_name());
    for (const auto& [key, value] : root.items()) {
      if (key == "buttons")
        readButtons(value);
      else if (key == "volume")
        readVolume(value);
      else if (key == "window")
        readWindow(value);
      else
        fail(key, "unknown section (the known ones are buttons, volume and window)");
      if (error_) return;
    }
  }

 private:
  void fail(const std::string& path, const std::string& message) {
    if (!error_) error_ = file_ + ": " + path + ": " + message;
  }

  bool expectObject(const Json& j, const std::string& path) {
    if (j.is_object()) return true;
    fail(path, std::string("expected an object, got ") + j.type_name());
    return false;
  }

  void readButtons(const Json& buttons) {
    if (!expectObject(buttons, "buttons")) return;
    for (const auto& [name, entry] : buttons.items()) {
      std::string path = "buttons." + name;
      if (name.empty()) return fail("buttons", "empty button name");
      for (const Bindings::Button& b : out_.buttons_) {
        if (b.name != name && equalsIgnoringCase(b.name, name))
          return fail(path, "button names are case-sensitive; did you mean \"" + b.name + "\"?");
      }
      if (!expectObject(entry, path)) return;
      Bindings::Button button{name, {}, {}, {}};
      for (const auto& [field, list] : entry.items()) {
        std::string fieldPath = path + "." + field;
        if (field == "keys")
          readNames(list, fieldPath, "key name", button.keys);
        else if (field == "mouse")
          readNames(list, fieldPath, "mouse button", button.mouse);
        else if (field == "gamepad")
          readNames(list, fieldPath, "gamepad input", button.gamepad);
        else
          fail(fieldPath, "unknown field (the known ones are keys, mouse and gamepad)");
        if (error_) return;
      }
      auto same = [&](const Bindings::Button& b) { return b.name == button.name; };
      auto it = std::find_if(out_.buttons_.begin(), out_.buttons_.end(), same);
      if (it != out_.buttons_.end())
        *it = std::move(button);
      else
        out_.buttons_.push_back(std::move(button));
    }
  }

  void readNames(const Json& list, const std::string& path, const char* what, std::vector<std::string>& out) {
    if (!list.is_array())
      return fail(path, std::string("expected an array of ") + what + "s, got " + list.type_name());
    for (size_t i = 0; i < list.size(); ++i) {
      std::string itemPath = path + "[" + std::to_string(i) + "]";
      const Json& item = list[i];
      if (!item.is_string())
        return fail(itemPath, std::string("expected a ") + what + ", got " + item.type_name());
      const std::string& name = item.get_ref<const std::string&>();
      if (name.empty()) return fail(itemPath, std::string("empty ") + what);
      std::string_view kind = what;
      if (kind == "key name") {
        out.push_back(name);
      } else if (kind == "mouse button") {
        std::string m = lowered(name);
        if (!isOneOf(m, kMouseButtons))
          return fail(itemPath, "unknown mouse button \"" + name +
                                    "\" (the known ones are left, right, middle, x1, x2)");
        out.push_back(std::move(m));
      } else {
        std::string g = lowered(name);
        if (auto problem = gamepadProblem(g)) return fail(itemPath, *problem);
        out.push_back(std::move(g));
      }
    }
  }

  void readVolume(const Json& volume) {
    if (!expectObject(volume, "volume")) return;
    for (const auto& [field, value] : volume.items()) {
      std::string path = "volume." + field;
      float* target = field == "music" ? &out_.music_ : field == "effects" ? &out_.effects_ : nullptr;
      if (!target) return fail(path, "unknown field (the known ones are music and effects)");
      if (!value.is_number()) return fail(path, std::string("expected a number, got ") + value.type_name());
      double v = value.get<double>();
      if (!(v >= 0.0 && v <= 1.0)) return fail(path, value.dump() + " is outside 0..1");
      *target = static_cast<float>(v);
    }
  }

  void readWindow(const Json& window) {
    if (!expectObject(window, "window")) return;
    for (const auto& [field, value] : window.items()) {
      std::string path = "window." + field;
      if (field == "fullscreen") {
        if (!value.is_boolean()) return fail(path, std::string("expected a bool, got ") + value.type_name());
        out_.window_.fullscreen = value.get<bool>();
      } else if (field == "width" || field == "height") {
        if (!value.is_number_integer())
          return fail(path, std::string("expected an int, got ") + value.type_name());
        auto v = value.get<long long>();
        if (v <= 0 || v > 100000) return fail(path, value.dump() + " is not a window size in pixels");
        (field == "width" ? out_.window_.width : out_.window_.height) = static_cast<int>(v);
      } else {
        return fail(path, "unknown field (the known ones are fullscreen, width and height)");
      }
    }
  }

  Bindings& out_;
  std::string file_;
  std::optional<std::string> error_;
};

namespace {

std::variant<Bindings, std::string> parseOnto(Bindings base, std::string_view text,
                                              const std::string& fileName) {
  DuplicateKeyFinder duplicates;
  Json root;
  try {
    root = Json::parse(text.begin(), text.end(), std::ref(duplicates), /*allow_exceptions=*/true,
                       /*ignore_comments=*/true);
  } catch (const nlohmann::json::parse_error& e) {
    auto [line, column] = lineAndColumn(text, e.byte);
    return fileName + ":" + std::to_string(line) + ":" + std::to_string(column) +
           ": malformed JSON: " + parseReason(e);
  }
  if (duplicates.duplicate()) return fileName + ": " + *duplicates.duplicate();
  BindingsReader reader(base, fileName);
  reader.read(root);
  if (reader.error()) return *reader.error();
  return base;
}

}  // namespace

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
    "Pause": { "keys": ["Escape", "P"], "mouse": [], "gamepad": ["start"] }
  },
  // Volumes from 0 (silent) to 1 (full).
  "volume": { "music": 0.8, "effects": 1.0 },
  // The window; width and height in pixels are used when not fullscreen.
  "window": { "fullscreen": false, "width": 1280, "height": 720 }
}
)";
}

Bindings Bindings::defaults() {
  // The defaults are written once, as the file the player would edit.
  static const Bindings built = [] {
    auto parsed = parseOnto(Bindings{}, defaultsText(), "built-in settings");
    if (auto* error = std::get_if<std::string>(&parsed)) {
      std::fprintf(stderr, "%s\n", error->c_str());
      std::abort();
    }
    Bindings b = std::get<Bindings>(std::move(parsed));
    b.buildLookups();
    return b;
  }();
  return built;
}

std::variant<Bindings, std::string> Bindings::parse(std::string_view text, std::string fileName) {
  auto parsed = parseOnto(defaults(), text, fileName);
  if (auto* b = std::get_if<Bindings>(&parsed)) b->buildLookups();
  return parsed;
}

std::variant<Bindings, std::string> Bindings::loadFile(const std::filesystem::path& path) {
  std::string name = path.string();
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) {
    if (errno == ENOENT) return defaults();
    return name + ": cannot open: " + std::strerror(errno);
  }
  std::string text;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
  bool failed = std::ferror(f) != 0;
  int readErrno = errno;
  std::fclose(f);
  if (failed) return name + ": cannot read: " + std::strerror(readErrno);
  return parse(text, name);
}

const Bindings::Button* Bindings::findButton(std::string_view name) const {
  for (const Button& b : buttons_)
    if (b.name == name) return &b;
  return nullptr;
}

void Bindings::buildLookups() {
  byKey_.clear();
  byMouse_.clear();
  byGamepad_.clear();
  auto add = [](std::vector<Lookup>& table, const std::string& input, const std::string& button) {
    auto it = std::find_if(table.begin(), table.end(),
                           [&](const Lookup& l) { return equalsIgnoringCase(l.input, input); });
    if (it == table.end()) {
      table.push_back(Lookup{input, {}});
      it = table.end() - 1;
    }
    if (std::find(it->buttons.begin(), it->buttons.end(), button) == it->buttons.end())
      it->buttons.push_back(button);
  };
  for (const Button& b : buttons_) {
    for (const std::string& k : b.keys) add(byKey_, k, b.name);
    for (const std::string& m : b.mouse) add(byMouse_, m, b.name);
    for (const std::string& g : b.gamepad) add(byGamepad_, g, b.name);
  }
}

std::span<const std::string> Bindings::lookup(const std::vector<Lookup>& table, std::string_view input) {
  for (const Lookup& l : table)
    if (equalsIgnoringCase(l.input, input)) return l.buttons;
  return {};
}

std::span<const std::string> Bindings::buttonsForKey(std::string_view keyName) const {
  return lookup(byKey_, keyName);
}

std::span<const std::string> Bindings::buttonsForMouse(std::string_view mouseButton) const {
  return lookup(byMouse_, mouseButton);
}

std::span<const std::string> Bindings::buttonsForGamepad(std::string_view gamepadInput) const {
  return lookup(byGamepad_, gamepadInput);
}

}  // namespace rf
