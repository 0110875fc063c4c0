/*
 * Reads the text of a run script or replay record into a list of timed actions, and writes actions
 * back in the same form. Parser takes the text line by line: comments are dropped, or read as
 * header fields in a replay, and other lines are split into time, action word and arguments. The
 * first bad line ends the parse with a message giving file and line. The word tables serve both
 * directions, so what formatAction() writes is spelled as the parser expects. ScriptPlayer then
 * hands the actions out in time order.
 */
#include "app/Script.h"
#include "platform/Names.h"
#include "platform/Toolchain.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>

namespace rf {
namespace {

// The position of a word is the numeric value of its ScriptActionKind: readAction() casts the
// index to the kind and formatAction() the kind to the index. A new kind needs its word at the
// matching place.
constexpr std::array<std::string_view, 10> kActionWords = {"press", "release", "touch", "pointer",  "click",
                                                           "call",  "video",   "scene", "checksum", "key"};
// As with the action words, the order here and in kPointerWords must follow the enum each is cast
// to.
constexpr std::array<std::string_view, 3> kTouchWords = {"began", "moved", "ended"};
constexpr std::array<std::string_view, 3> kPointerWords = {"down", "up", "move"};
// Holds values instead of words, because toString() supplies the spelling for reading and writing
// alike.
constexpr std::array<VideoResult, 3> kVideoResults = {VideoResult::Failed, VideoResult::Skipped,
                                                      VideoResult::Finished};

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// '#' opens a comment only at the start or after a blank, so names like "Item#2" survive.
std::string_view stripComment(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '#' && (i == 0 || isBlank(line[i - 1]))) return line.substr(0, i);
  }
  return line;
}

// Splits a trimmed string into its first word and the trimmed rest.
std::string_view splitWord(std::string_view s, std::string_view& rest) {
  size_t end = 0;
  while (end < s.size() && !isBlank(s[end])) ++end;
  rest = trim(s.substr(end));
  return s.substr(0, end);
}

// Runs of blanks count as one separator, and an empty or blank string gives an empty list. Passing
// s as both input and rest works because splitWord() takes its input by value.
std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  s = trim(s);
  while (!s.empty()) out.push_back(splitWord(s, s));
  return out;
}

// Succeeds only when the number fills the whole string: "12x" stops at the x and fails, as do an
// empty string and a value too large for T. The output may be written even on failure ("12x"
// leaves 12 in it), so callers must look at the answer first.
template <typename T>
bool parseWhole(std::string_view s, T& out) {
  std::from_chars_result r;
  if constexpr (std::is_floating_point_v<T>)
    r = fromChars(s.data(), s.data() + s.size(), out);
  else
    r = std::from_chars(s.data(), s.data() + s.size(), out);
  auto [end, ec] = r;
  return ec == std::errc() && end == s.data() + s.size();
}

// Digits with at most one decimal point. from_chars alone would also take a
// sign, an exponent and "inf", none of which belong in a script time; it
// leaves a second point unread and takes no lone ".", so the end check
// rejects those.
bool parseTime(std::string_view s, double& out) {
  if (s.find_first_not_of("0123456789.") != std::string_view::npos) return false;
  auto [end, ec] = fromChars(s.data(), s.data() + s.size(), out, std::chars_format::fixed);
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

// Negative values are allowed, but "inf" and "nan", which from_chars accepts, are not.
bool parseCoordinate(std::string_view s, float& out) { return parseWhole(s, out) && std::isfinite(out); }

// A leading digit rules out the '-' that from_chars takes for signed types ("-0", "-3").
template <typename T>
bool parseUnsigned(std::string_view s, T& out) {
  return !s.empty() && isDigit(s.front()) && parseWhole(s, out);
}

// Takes exactly 16 lower-case hex digits, the form formatAction() writes, so a shortened checksum
// is refused instead of being read as a smaller number. Each digit shifts the value by four bits:
// "00000000000000ff" gives 15 and then 15 × 16 + 15 = 255.
bool parseHex16(std::string_view s, uint64_t& out) {
  if (s.size() != 16) return false;
  uint64_t value = 0;
  for (char c : s) {
    int digit;
    if (isDigit(c)) {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      return false;
    }
    value = value << 4 | static_cast<uint64_t>(digit);
  }
  out = value;
  return true;
}

// Bytes of non-ASCII UTF-8 characters count as letters, so component types
// such as "RobôBomba" are identifiers.
bool isIdentifierStart(char c) {
  auto u = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || u >= 0x80;
}

bool isIdentifier(std::string_view s) {
  if (s.empty() || !isIdentifierStart(s.front())) return false;
  for (char c : s) {
    if (!isIdentifierStart(c) && !isDigit(c)) return false;
  }
  return true;
}

// The comparison is exact, including case, and the index is left alone when no word matches.
template <size_t N>
bool findWord(const std::array<std::string_view, N>& table, std::string_view word, size_t& index) {
  for (size_t i = 0; i < N; ++i) {
    if (word == table[i]) {
      index = i;
      return true;
    }
  }
  return false;
}

// Serves for one run(): the text is consumed and the script moved out at the end. The parser keeps
// only views of the text, so the caller's string has to live until run() returns.
class Parser {
 public:
  Parser(std::string_view text, std::string fileName) : text_(text) {
    script_.fileName = std::move(fileName);
  }

  std::variant<Script, ScriptError> run() {
    // A UTF-8 byte order mark would otherwise stick to the first word and hide the replay line or
    // the first time.
    if (text_.starts_with("\xEF\xBB\xBF")) text_.remove_prefix(3);
    int lineNumber = 0;
    while (!text_.empty() || lineNumber == 0) {
      size_t end = text_.find('\n');
      std::string_view raw = text_.substr(0, end);
      text_ = end == std::string_view::npos ? std::string_view() : text_.substr(end + 1);
      ++lineNumber;
      // This comes before the control character check in readLine(), which would refuse the
      // carriage return of a CRLF line.
      if (raw.ends_with('\r')) raw.remove_suffix(1);
      if (!readLine(raw, lineNumber)) return std::move(error_);
    }
    // Checked after the whole text because the header fields may come in any order. A run with
    // another seed or scene could not match the recorded checksums.
    if (replay_) {
      if (!script_.seed) return fail(1, "replay record has no '# seed N' line in its header");
      if (!script_.scene) return fail(1, "replay record has no '# scene NAME' line in its header");
    }
    return std::move(script_);
  }

 private:
  ScriptError fail(int line, std::string_view what) {
    return ScriptError{script_.fileName + ":" + std::to_string(line) + ": " + std::string(what)};
  }

  // Stores the message and answers false, so that a caller can report and stop in a single return;
  // run() then passes the stored error on.
  bool reject(int line, std::string_view what) {
    error_ = fail(line, what);
    return false;
  }

  bool rejectForm(int line, std::string_view form, std::string_view got) {
    return reject(line, "expected '" + std::string(form) + "', got '" + std::string(got) + "'");
  }

  bool readLine(std::string_view raw, int line) {
    // Names and paths reach the scene loader and the object finder: no byte
    // below a space (a tab excepted) nor DEL belongs in them, or anywhere else.
    for (char ch : raw) {
      const auto c = static_cast<unsigned char>(ch);
      if ((c < 0x20 && c != '\t') || c == 0x7f) {
        static constexpr char kHex[] = "0123456789abcdef";
        return reject(line,
                      std::string("control character 0x") + kHex[c >> 4] + kHex[c & 15] + " in the line");
      }
    }
    std::string_view trimmed = trim(raw);
    if (trimmed.starts_with('#')) {
      std::string_view comment = trim(trimmed.substr(1));
      // Only the very first line can make the script a replay; further down the same words are an
      // ordinary comment.
      if (line == 1 && comment == "runfire replay") {
        replay_ = true;
        inHeader_ = true;
        return true;
      }
      return inHeader_ ? readHeaderLine(comment, trimmed, line) : true;
    }
    std::string_view content = trim(stripComment(raw));
    if (content.empty()) return true;
    // The first action closes the header, so a later "# seed 5" is a plain comment. Blank lines do
    // not close it.
    inHeader_ = false;
    return readAction(content, line);
  }

  // Reads one comment of a replay header. Unknown keys are skipped, so free comments may stand
  // among the fields, while a repeated seed, scene or build is refused instead of letting the last
  // one win.
  bool readHeaderLine(std::string_view comment, std::string_view whole, int line) {
    std::string_view value;
    std::string_view key = splitWord(comment, value);
    if (key == "seed") {
      if (script_.seed) return reject(line, "duplicate '# seed' line in the replay header");
      uint64_t seed = 0;
      if (!parseUnsigned(value, seed)) return rejectForm(line, "# seed N", whole);
      script_.seed = seed;
    } else if (key == "scene") {
      if (script_.scene) return reject(line, "duplicate '# scene' line in the replay header");
      if (value.empty()) return rejectForm(line, "# scene NAME", whole);
      if (std::string problem = nameProblem(value); !problem.empty())
        return reject(line, "scene name '" + std::string(value) + "' " + problem);
      script_.scene = std::string(value);
    } else if (key == "build") {
      if (script_.build) return reject(line, "duplicate '# build' line in the replay header");
      // An empty value is accepted here, since formatReplayHeader() writes a bare "# build" when
      // there is no build name.
      script_.build = std::string(value);
    }
    return true;
  }

  bool readAction(std::string_view content, int line) {
    std::string_view rest;
    std::string_view timeWord = splitWord(content, rest);
    ScriptAction action;
    action.line = line;
    if (!parseTime(timeWord, action.time)) {
      return reject(line, "expected a time in seconds (a non-negative decimal number), got '" +
                              std::string(timeWord) + "'");
    }
    if (rest.empty()) return rejectForm(line, "TIME ACTION ...", content);
    // Equal times are fine and keep their order in the file. Both ScriptPlayer::due() and
    // RunLoop::fixedLength() depend on times that never go back.
    if (!script_.actions.empty() && action.time < script_.actions.back().time) {
      return reject(line, "time " + std::string(timeWord) + " is earlier than the previous line's " +
                              std::string(previousTime_));
    }

    std::string_view args;
    std::string_view actionWord = splitWord(rest, args);
    size_t kindIndex = 0;
    if (!findWord(kActionWords, actionWord, kindIndex)) {
      return reject(line, "unknown action '" + std::string(actionWord) +
                              "' (expected press, release, touch, pointer, click, call, video, scene, "
                              "checksum, key)");
    }
    action.kind = static_cast<ScriptActionKind>(kindIndex);
    if (!readArguments(action, args, rest)) return false;
    // A view into the text being parsed, which outlives the loop over the lines, so no copy is
    // needed.
    previousTime_ = timeWord;
    script_.actions.push_back(std::move(action));
    return true;
  }

  // rest is the action word and its arguments, quoted back in messages.
  bool readArguments(ScriptAction& a, std::string_view args, std::string_view rest) {
    const int line = a.line;
    switch (a.kind) {
      case ScriptActionKind::Press:
      case ScriptActionKind::Release: {
        // Exactly one word is allowed, so a name for press or release cannot contain a blank.
        auto w = words(args);
        if (w.size() != 1) {
          return rejectForm(line, a.kind == ScriptActionKind::Press ? "press NAME" : "release NAME", rest);
        }
        a.name = std::string(w[0]);
        return true;
      }
      case ScriptActionKind::Touch: {
        auto w = words(args);
        size_t event = 0;
        // The count is tested first because the later tests index the words; the short circuit
        // keeps them from reaching past the end.
        if (w.size() != 4 || !parseUnsigned(w[0], a.touchId) || !findWord(kTouchWords, w[1], event) ||
            !parseCoordinate(w[2], a.x) || !parseCoordinate(w[3], a.y)) {
          return rejectForm(line, "touch ID began|moved|ended X Y", rest);
        }
        a.touchEvent = static_cast<TouchEvent>(event);
        return true;
      }
      case ScriptActionKind::Pointer: {
        auto w = words(args);
        size_t event = 0;
        if (w.size() != 3 || !findWord(kPointerWords, w[0], event) || !parseCoordinate(w[1], a.x) ||
            !parseCoordinate(w[2], a.y)) {
          return rejectForm(line, "pointer down|up|move X Y", rest);
        }
        a.pointer = static_cast<PointerEvent>(event);
        return true;
      }
      case ScriptActionKind::Click:
        if (args.empty()) return rejectForm(line, "click OBJECT/PATH", rest);
        // The whole rest of the line is the path, blanks included, so objects with several words
        // in their names need no quotes. Scene and key names are taken the same way.
        a.path = std::string(args);
        return true;
      case ScriptActionKind::Call:
        return readCall(a, args, rest);
      case ScriptActionKind::Video: {
        auto w = words(args);
        if (w.size() == 1) {
          for (VideoResult result : kVideoResults) {
            if (w[0] == toString(result)) {
              a.video = result;
              return true;
            }
          }
        }
        return rejectForm(line, "video Finished|Skipped|Failed", rest);
      }
      case ScriptActionKind::Scene:
        if (args.empty()) return rejectForm(line, "scene NAME", rest);
        // The name is checked while parsing, so a bad one is reported with its line and not in the
        // middle of a run.
        if (std::string problem = nameProblem(args); !problem.empty())
          return reject(line, "scene name '" + std::string(args) + "' " + problem);
        a.name = std::string(args);
        return true;
      case ScriptActionKind::Key:
        if (args.empty()) return rejectForm(line, "key NAME", rest);
        a.name = std::string(args);
        return true;
      case ScriptActionKind::Checksum: {
        auto w = words(args);
        if (w.size() != 1 || !parseHex16(w[0], a.checksum)) {
          return rejectForm(line, "checksum HEX16", rest);
        }
        return true;
      }
    }
    return false;
  }

  // The first word shaped Identifier.identifier is the target; see the header.
  bool readCall(ScriptAction& a, std::string_view args, std::string_view rest) {
    // Object paths may contain blanks, so the target is found by its shape, scanning from the
    // left. In "Menu Panel/Ok Button.press 3" the path is "Menu Panel/Ok", the component "Button",
    // the operation "press" and the argument "3". An earlier word of that shape, even one meant as
    // part of the path, would be taken as the target.
    size_t pos = 0;
    while (pos < args.size()) {
      while (pos < args.size() && isBlank(args[pos])) ++pos;
      size_t end = pos;
      while (end < args.size() && !isBlank(args[end])) ++end;
      std::string_view word = args.substr(pos, end - pos);
      size_t dot = word.find('.');
      // The split is at the first dot and an identifier holds none, so "a.b.c" is not a target and
      // the scan goes on.
      if (dot != std::string_view::npos && isIdentifier(word.substr(0, dot)) &&
          isIdentifier(word.substr(dot + 1))) {
        // Empty when the target is the first word, which is the form without an object.
        a.path = std::string(trim(args.substr(0, pos)));
        a.name = std::string(word.substr(0, dot));
        a.operation = std::string(word.substr(dot + 1));
        a.argument = std::string(trim(args.substr(end)));
        return true;
      }
      pos = end;
    }
    return rejectForm(a.line, "call [OBJECT/PATH] Component.operation [ARG]", rest);
  }

  std::string_view text_;
  Script script_;
  ScriptError error_;
  std::string_view previousTime_;  // as written, for the out-of-order message
  bool replay_ = false;
  bool inHeader_ = false;
};

// Fixed notation is required because parseTime() refuses exponents, which a very small time could
// otherwise be written with.
void appendTime(std::string& out, double t) {
  char buf[400];  // the longest fixed form of a double is about 330 characters
  auto [end, ec] = toChars(buf, buf + sizeof buf, t, std::chars_format::fixed);
  out.append(buf, ec == std::errc() ? end : buf);
}

// The general form may use an exponent; that is fine here, as parseCoordinate() reads one.
void appendFloat(std::string& out, float v) {
  char buf[64];
  auto [end, ec] = toChars(buf, buf + sizeof buf, v);
  out.append(buf, ec == std::errc() ? end : buf);
}

}  // namespace

std::variant<Script, ScriptError> parseScript(std::string_view text, std::string fileName) {
  return Parser(text, std::move(fileName)).run();
}

// Reads the whole file and parses it under its path, which then opens each error message. The
// pointer closes the file on every way out, and the local text lives until the parser has
// returned.
std::variant<Script, ScriptError> loadScriptFile(const std::filesystem::path& path) {
  const std::string name = path.string();
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return ScriptError{name + ": cannot open (" + std::strerror(errno) + ")"};
  std::string text;
  char buf[1 << 14];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, file.get())) > 0) text.append(buf, n);
  // A read that returns 0 means either the end of the file or an error; without this test a
  // half-read script would run as if it were complete.
  if (std::ferror(file.get())) return ScriptError{name + ": cannot read (" + std::strerror(errno) + ")"};
  return parseScript(text, name);
}

// Writes one action as a line the parser reads back, including the newline. Names and paths are
// written as they stand, without quoting.
std::string formatAction(const ScriptAction& a) {
  std::string out;
  appendTime(out, a.time);
  out += ' ';
  out += kActionWords[static_cast<size_t>(a.kind)];
  switch (a.kind) {
    case ScriptActionKind::Press:
    case ScriptActionKind::Release:
    case ScriptActionKind::Scene:
    case ScriptActionKind::Key:
      out += ' ';
      out += a.name;
      break;
    case ScriptActionKind::Touch:
      out += ' ';
      out += std::to_string(a.touchId);
      out += ' ';
      out += kTouchWords[static_cast<size_t>(a.touchEvent)];
      out += ' ';
      appendFloat(out, a.x);
      out += ' ';
      appendFloat(out, a.y);
      break;
    case ScriptActionKind::Pointer:
      out += ' ';
      out += kPointerWords[static_cast<size_t>(a.pointer)];
      out += ' ';
      appendFloat(out, a.x);
      out += ' ';
      appendFloat(out, a.y);
      break;
    case ScriptActionKind::Click:
      out += ' ';
      out += a.path;
      break;
    case ScriptActionKind::Call:
      // Path and argument are optional in the script, so each brings its own leading blank only
      // when it is there.
      if (!a.path.empty()) {
        out += ' ';
        out += a.path;
      }
      out += ' ';
      out += a.name;
      out += '.';
      out += a.operation;
      if (!a.argument.empty()) {
        out += ' ';
        out += a.argument;
      }
      break;
    case ScriptActionKind::Video:
      out += ' ';
      out += toString(a.video);
      break;
    case ScriptActionKind::Checksum: {
      char hex[17];
      // Padded with zeros to 16 digits, because parseHex16() accepts no other length.
      std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(a.checksum));
      out += ' ';
      out += hex;
      break;
    }
  }
  out += '\n';
  return out;
}

// The first line must stay exactly as readLine() compares it, and at the top of the file, or the
// record would be read as an ordinary script whose seed and scene lines are mere comments.
std::string formatReplayHeader(uint64_t seed, std::string_view scene, std::string_view build) {
  std::string out = "# runfire replay\n# seed " + std::to_string(seed) + "\n# scene ";
  out += scene;
  out += build.empty() ? "\n# build" : "\n# build ";
  out += build;
  out += '\n';
  return out;
}

// Hands out each action once, in order, as a view of the list and not a copy. With actions at 0.5,
// 0.5 and 1.0, due(0.6) returns the first two, a second due(0.6) nothing, and due(1.0) the last.
// The position only moves forward, so an earlier time gives an empty span.
std::span<const ScriptAction> ScriptPlayer::due(double t) {
  const size_t begin = next_;
  while (next_ < actions_.size() && actions_[next_].time <= t) ++next_;
  return actions_.subspan(begin, next_ - begin);
}

}  // namespace rf
