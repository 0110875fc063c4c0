#pragma once
// Input scripts and replay records for the run loop (headless or in the window).
//
// A script is text, one timed action per line:
//
//   # jump twice, then open the shop
//   0.5  press Jump
//   0.6  release Jump          # a comment may follow an action
//   1    touch 0 began 120 300.5
//   1.25 pointer down 40 80
//   2    click Canvas/Menu Panel/Play Again?
//   3    call Canvas/Shop ShopUI.buy 3
//   3    call Player.jump
//   4    video Finished
//   5    scene Jogo
//
// TIME is in game seconds since the start of the run: digits with at most
// one decimal point ("2", "0.25", ".5"); no sign, no exponent. Times never go
// down from one action line to the next (equal times are fine and keep their
// order). Fields are separated by spaces or tabs. '#' starts a comment when it
// begins the line or follows a space or tab, so "Item#2" is a name, while
// "Item #2" is "Item" followed by a comment. Blank lines are ignored, "\r\n"
// line ends and a leading UTF-8 byte order mark are accepted.
//
// Actions (words are case-sensitive):
//   press NAME, release NAME         an input button, NAME one word (Jump, Slide, Fire, Pause)
//   touch ID began|moved|ended X Y   ID a non-negative integer, X Y screen pixels
//   pointer down|up|move X Y         the left mouse button, X Y screen pixels, under the
//                                    mouse's rules of Input::pressMouse (a press on a UI button
//                                    is the button's alone; one on the left half is touch 0 too)
//   click OBJECT/PATH                press and release the UI button at that object path;
//                                    the path is the rest of the line, trimmed
//   call [OBJECT/PATH] Component.operation [ARG]
//   video Finished|Skipped|Failed    the result of the next rewarded video (the words of toString)
//   scene NAME                       load a scene; NAME is the rest of the line, trimmed
//   checksum HEX16                   the run-state checksum at that time: exactly 16
//                                    lowercase hex digits
//   key NAME                         a tap of a physical key (NAME an SDL key name, the
//                                    rest of the line, trimmed: "Space", "Left Shift"):
//                                    the buttons the player's settings bind to it are
//                                    pressed and released in one frame, or, while a
//                                    settings screen asks for a key, it is the answer
//
// How a call line splits. Object names may contain spaces, so the target is
// found by its shape: the first whitespace-separated word of the form
// Identifier.identifier is "Component.operation". What stands before it
// (trimmed, possibly empty) is the object path, what follows it (trimmed,
// possibly empty) is the argument. An identifier starts with a letter or '_'
// and goes on with letters, digits and '_'; any non-ASCII UTF-8 character
// counts as a letter, so "RobôBomba.explode" is a target. Words such as
// "Canvas/Menu", "v1.2" or "file.txt/x" are not targets and stay in the path.
// Without a path the operation goes to the first live component of that type.
// The argument is kept as text; the caller converts it to the type the
// operation declares. A path cannot itself contain a target-shaped word, and
// neither paths nor arguments can contain " #".
//
// X and Y are decimal floats and may have a sign and an exponent. Every number
// is read strictly: the whole word must be the number, and values that do not
// fit, infinities and NaN are errors.
//
// A replay record is a script whose first line is "# runfire replay". The
// comment lines above its first action form its header:
//   # runfire replay
//   # seed 12345          unsigned 64-bit decimal, required
//   # scene Jogo          the rest of the line, required
//   # build 0.1.0 abc123  the rest of the line, optional
// Other comments in the header are ignored, and so are header-like comments
// in a plain script or after the first action. Replays carry "checksum" lines
// (usually one per game second) that the runner compares against its own run.
//
// Errors name the file, the line and what was expected, e.g.
//   jump.txt:3: expected 'press NAME', got 'press'
//   x.txt:7: unknown action 'jmup' (expected press, release, touch, pointer, click, call, video,
//            scene, checksum, key)
//   x.txt:2: time 1.5 is earlier than the previous line's 2
// Parsing stops at the first error.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/RewardedVideo.h"  // VideoResult and its words, toString(VideoResult)

namespace rf {

enum class ScriptActionKind { Press, Release, Touch, Pointer, Click, Call, Video, Scene, Checksum, Key };
// What a script feeds: Input::touchBegan/touchMoved/touchEnded, and the
// pointer's button and position. Not Input's TouchPhase, which is what a frame
// reports (it adds Stationary and Canceled, which are never fed as such).
enum class TouchEvent { Began, Moved, Ended };
enum class PointerEvent { Down, Up, Move };

// One line of a script. Only the fields of its kind are set; the others keep
// their defaults, so two actions read from the same text compare equal.
struct ScriptAction {
  double time = 0;  // game seconds since the start of the run
  ScriptActionKind kind = ScriptActionKind::Press;
  std::string name;       // Press, Release: button; Scene: scene name; Call: component type; Key: key
  std::string path;       // Click: object path; Call: object path, empty for "first of the type"
  std::string operation;  // Call
  std::string argument;   // Call: the argument as written, empty when there is none
  int touchId = 0;        // Touch
  TouchEvent touchEvent = TouchEvent::Began;  // Touch
  PointerEvent pointer = PointerEvent::Down;  // Pointer
  float x = 0, y = 0;                         // Touch, Pointer: screen pixels
  VideoResult video = VideoResult::Finished;  // Video
  uint64_t checksum = 0;                      // Checksum
  int line = 0;                               // 1-based line in the source text; 0 for actions made in code

  bool operator==(const ScriptAction&) const = default;
};

struct Script {
  std::vector<ScriptAction> actions;  // in file order, times non-decreasing
  // Set only for replay records (first line "# runfire replay"); a replay
  // always has seed and scene, build only when its header names one.
  std::optional<uint64_t> seed;
  std::optional<std::string> scene;
  std::optional<std::string> build;
  std::string fileName;  // as given to the parser; used in messages
};

struct ScriptError {
  std::string message;  // "file:line: what was expected", or "file: why it could not be read"
};

// Reads script or replay text. fileName is only used in messages and copied
// into the result. Returns the script or the first error.
std::variant<Script, ScriptError> parseScript(std::string_view text, std::string fileName);

// Reads and parses a file; messages name the path as given. A file that
// cannot be opened or read is an error naming it and the system's reason.
std::variant<Script, ScriptError> loadScriptFile(const std::filesystem::path& path);

// Writes one action as a line ending in '\n', in the format above, so that
// parsing the line gives back an identical action (line number aside). Times
// and coordinates are written with the fewest digits that read back to the
// same double or float, so a recorded time replays at exactly the same value.
// The action must be writable: a finite non-negative time, finite
// coordinates, a non-negative touch id, one-word button names, and the text
// fields free of line breaks, " #", and leading or trailing blanks; a call
// path must not contain a Component.operation word. Every action that
// parseScript returns meets these.
std::string formatAction(const ScriptAction& action);

// The header lines of a replay record, each ending in '\n'; the actions follow.
// scene must be non-empty; scene and build must not contain line breaks. An
// empty build is written as a bare "# build" line and reads back as "".
std::string formatReplayHeader(uint64_t seed, std::string_view scene, std::string_view build);

// Hands out a script's actions as the run reaches their time.
//
//   ScriptPlayer player(script);
//   each frame: for (const ScriptAction& a : player.due(gameTime)) apply(a);
//
// The script must outlive the player and stay unchanged while it is used;
// the actions must be in non-decreasing time order (parseScript guarantees it).
class ScriptPlayer {
 public:
  explicit ScriptPlayer(const Script& script) : actions_(script.actions) {}
  explicit ScriptPlayer(const Script&&) = delete;  // the player keeps a view into the script

  // The actions with time <= t that were not handed out before, in script
  // order; empty when there are none. A t lower than an earlier call's gives
  // nothing new. The span stays valid as long as the script.
  std::span<const ScriptAction> due(double t);

  // True once every action has been handed out.
  bool done() const { return next_ == actions_.size(); }

 private:
  std::span<const ScriptAction> actions_;
  size_t next_ = 0;
};

}  // namespace rf
