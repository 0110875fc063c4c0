/*
 * Takes timed input scripts through both directions: text is parsed into ScriptAction values,
 * actions are formatted back into lines, and a player hands out those that have come due. Expected
 * actions come from small maker functions, while parseOk and parseError unwrap the parser's
 * result, so a test works with either a script or a message. The makers leave the line number
 * alone, so a test that compares whole actions sets it first. Replay tests put a header of leading
 * comments before the actions, and the file tests load from disk and expect the path in the
 * messages.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <ostream>

#include "app/Script.h"

namespace rf {
// Shows every field, so a mismatch in a field the kind does not use is visible too.
void PrintTo(const ScriptAction& a, std::ostream* os) {
  *os << "{time " << a.time << " kind " << static_cast<int>(a.kind) << " name '" << a.name << "' path '"
      << a.path << "' op '" << a.operation << "' arg '" << a.argument << "' touch " << a.touchId << "/"
      << static_cast<int>(a.touchEvent) << " pointer " << static_cast<int>(a.pointer) << " xy " << a.x << ","
      << a.y << " video " << static_cast<int>(a.video) << " checksum " << a.checksum << " line " << a.line
      << "}";
}
}  // namespace rf

namespace {

using rf::PointerEvent;
using rf::Script;
using rf::ScriptAction;
using rf::ScriptActionKind;
using rf::ScriptError;
using rf::TouchEvent;
using rf::VideoResult;
using Kind = ScriptActionKind;

// ADD_FAILURE records the failure without ending the test, and an empty script comes back. A
// caller therefore has to check the number of actions before it indexes them.
Script parseOk(std::string_view text) {
  auto result = rf::parseScript(text, "t.txt");
  if (auto* error = std::get_if<ScriptError>(&result)) {
    ADD_FAILURE() << "unexpected error: " << error->message << "\nfor text:\n" << text;
    return {};
  }
  // Moving the variant lets std::get move the script out instead of copying its actions.
  return std::get<Script>(std::move(result));
}

// The counterpart of parseOk. When the text parses after all, the failure is recorded and an empty
// string returned, which then fails the caller's comparison as well. The name x.txt is what the
// expected messages begin with.
std::string parseError(std::string_view text) {
  auto result = rf::parseScript(text, "x.txt");
  if (auto* error = std::get_if<ScriptError>(&result)) return error->message;
  ADD_FAILURE() << "parsed without error:\n" << text;
  return {};
}

// Reduces actions to their line numbers, which identify them within one text and print briefly
// when a comparison fails. A vector of actions converts to the span by itself, so whole scripts
// and the player's views both fit.
std::vector<int> linesOf(std::span<const ScriptAction> actions) {
  std::vector<int> lines;
  for (const ScriptAction& a : actions) lines.push_back(a.line);
  return lines;
}

// Makers that set only the fields of their kind, as the parser does.
ScriptAction base(double t, Kind kind) {
  // Fields that a maker does not touch keep the defaults of ScriptAction, and this includes the
  // line number.
  ScriptAction a;
  a.time = t;
  a.kind = kind;
  return a;
}
ScriptAction press(double t, std::string button) {
  ScriptAction a = base(t, Kind::Press);
  a.name = std::move(button);
  return a;
}
ScriptAction release(double t, std::string button) {
  ScriptAction a = base(t, Kind::Release);
  a.name = std::move(button);
  return a;
}
ScriptAction touch(double t, int id, TouchEvent event, float x, float y) {
  ScriptAction a = base(t, Kind::Touch);
  a.touchId = id;
  a.touchEvent = event;
  a.x = x;
  a.y = y;
  return a;
}
ScriptAction pointer(double t, PointerEvent event, float x, float y) {
  ScriptAction a = base(t, Kind::Pointer);
  a.pointer = event;
  a.x = x;
  a.y = y;
  return a;
}
ScriptAction click(double t, std::string path) {
  ScriptAction a = base(t, Kind::Click);
  a.path = std::move(path);
  return a;
}
// The component type travels in name, the field that holds the button, scene or key in other
// kinds. An empty path stands for a call that names no object.
ScriptAction call(double t, std::string path, std::string type, std::string operation,
                  std::string argument = "") {
  ScriptAction a = base(t, Kind::Call);
  a.path = std::move(path);
  a.name = std::move(type);
  a.operation = std::move(operation);
  a.argument = std::move(argument);
  return a;
}
ScriptAction video(double t, VideoResult result) {
  ScriptAction a = base(t, Kind::Video);
  a.video = result;
  return a;
}
ScriptAction scene(double t, std::string name) {
  ScriptAction a = base(t, Kind::Scene);
  a.name = std::move(name);
  return a;
}
ScriptAction key(double t, std::string name) {
  ScriptAction a = base(t, Kind::Key);
  a.name = std::move(name);
  return a;
}
ScriptAction checksum(double t, uint64_t value) {
  ScriptAction a = base(t, Kind::Checksum);
  a.checksum = value;
  return a;
}

// Comparing the whole action, and not just the fields of its kind, also catches a parser that
// leaves something behind in a field the kind does not use.
TEST(ScriptParse, EachActionSetsItsFieldsAndLeavesTheOthersAtDefaults) {
  struct Case {
    const char* text;
    ScriptAction expected;
  };
  // The rows also cover spelling: tabs and trailing blanks, a time without a leading digit (".5"),
  // and coordinates with a sign or an exponent ("1e3" gives 1000). A coordinate such as 0.1 has no
  // exact binary form, so the parser has to arrive at the same float as the literal 0.1f. The
  // checksums reach the largest 64-bit value, which a signed type could not hold.
  const Case cases[] = {
      {"0 press Jump", press(0, "Jump")},
      {"0.25 release Slide", release(0.25, "Slide")},
      {"\t8\tpress\tFire  ", press(8, "Fire")},
      {"1.5 touch 0 began 120 300.5", touch(1.5, 0, TouchEvent::Began, 120, 300.5f)},
      {"2 touch 7 moved -3.25 1e3", touch(2, 7, TouchEvent::Moved, -3.25f, 1000)},
      {"2 touch 12 ended 0 0.1", touch(2, 12, TouchEvent::Ended, 0, 0.1f)},
      {"3 pointer down 40 80", pointer(3, PointerEvent::Down, 40, 80)},
      {"3 pointer up 1.5 2", pointer(3, PointerEvent::Up, 1.5f, 2)},
      {"3 pointer move -1 -2", pointer(3, PointerEvent::Move, -1, -2)},
      {".5 click Canvas/Play", click(0.5, "Canvas/Play")},
      {"4 call Player.jump", call(4, "", "Player", "jump")},
      {"5 video Finished", video(5, VideoResult::Finished)},
      {"5 video Skipped", video(5, VideoResult::Skipped)},
      {"5 video Failed", video(5, VideoResult::Failed)},
      {"6 scene Jogo", scene(6, "Jogo")},
      {"7 checksum 00000000deadbeef", checksum(7, 0xdeadbeefull)},
      {"7 checksum ffffffffffffffff", checksum(7, std::numeric_limits<uint64_t>::max())},
      {"12.125 checksum 0123456789abcdef", checksum(12.125, 0x0123456789abcdefull)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Script script = parseOk(c.text);
    ASSERT_EQ(script.actions.size(), 1u);
    ScriptAction expected = c.expected;
    // The table is constant, so a copy gets the line number; each text is a single line, which
    // makes it 1.
    expected.line = 1;
    EXPECT_EQ(script.actions[0], expected);
    // The three are optional values, so this asks whether they are present: a seed of 0 would
    // count as a header too.
    EXPECT_FALSE(script.seed || script.scene || script.build) << "a plain script has no replay header";
  }
}

TEST(ScriptParse, CommentsBlankLinesAndLineEndsAreSkippedButCountedInLineNumbers) {
  // The text opens with a UTF-8 byte-order mark. Unless the parser drops it, the first line would
  // not begin with '#' and would be read as an action with a bad time. Line ends are mixed on
  // purpose, CR LF and LF, and each counts as one line.
  Script script = parseOk(
      "\xEF\xBB\xBF# warm-up\r\n"
      "\r\n"
      "   \t \n"
      "0.5 press Jump   # jump over the first gap\r\n"
      "  # an indented comment\n"
      "1 click Canvas/Item#2 # '#' inside a word is part of it\n"
      "2 scene Jogo#1\n"
      "3 release Jump");  // no final line break
  ASSERT_EQ(script.actions.size(), 4u);
  EXPECT_EQ(linesOf(script.actions), (std::vector<int>{4, 6, 7, 8}));
  EXPECT_EQ(script.actions[0].name, "Jump");
  // A '#' opens a comment only where a word begins, so "Item#2" stays whole while the separate "#
  // '#' inside" after it is cut off.
  EXPECT_EQ(script.actions[1].path, "Canvas/Item#2");
  EXPECT_EQ(script.actions[2].name, "Jogo#1");
  EXPECT_EQ(script.actions[3].name, "Jump");
  EXPECT_EQ(script.fileName, "t.txt");

  // A text without actions is a valid script, not an error.
  EXPECT_TRUE(parseOk("").actions.empty());
  EXPECT_TRUE(parseOk("# only comments\n\n#\n").actions.empty());
}

// A click takes the rest of the line as its path, even if a word looks like a call target. A call
// is split at its first word of the form Identifier.identifier: what stands before is the path,
// what follows is the argument.
TEST(ScriptParse, ClickPathsAndCallTargetsSplitAsDocumented) {
  struct Case {
    const char* text;
    Kind kind;
    const char* path;
    const char* type;
    const char* operation;
    const char* argument;
  };
  // In "Canvas/v1.2 Menu/file.txt  Item 3.5 Menu.open" the first two dotted words hold a slash and
  // "3.5" starts with a digit, so "Menu.open" is the first target. Blanks inside a path or
  // argument are kept, double ones included, while those at its ends are trimmed. Accented letters
  // count as identifier letters, as in "RobôBomba.explode".
  const Case cases[] = {
      {"click Canvas/Menu Panel/Play Again?", Kind::Click, "Canvas/Menu Panel/Play Again?", "", "", ""},
      {"click   Canvas/Loja (Shop)/Buy?  \t", Kind::Click, "Canvas/Loja (Shop)/Buy?", "", "", ""},
      {"click Canvas/Shop Player.jump", Kind::Click, "Canvas/Shop Player.jump", "", "", ""},
      // Without a path: the first live component of the type.
      {"call Player.jump", Kind::Call, "", "Player", "jump", ""},
      {"call Player.setSpeed 2.5", Kind::Call, "", "Player", "setSpeed", "2.5"},
      {"call _Tools.reset_2 true", Kind::Call, "", "_Tools", "reset_2", "true"},
      {"call Canvas/Shop Panel/Buy? (1) ShopUI.buy 3", Kind::Call, "Canvas/Shop Panel/Buy? (1)", "ShopUI",
       "buy", "3"},
      {"call Inimigos/RobôBomba (1) RobôBomba.explode", Kind::Call, "Inimigos/RobôBomba (1)", "RobôBomba",
       "explode", ""},
      {"call Canvas/Botão Jogar MenuUI.começaJogo", Kind::Call, "Canvas/Botão Jogar", "MenuUI", "começaJogo",
       ""},
      // Dotted words that are not Identifier.identifier stay in the path.
      {"call Canvas/v1.2 Menu/file.txt  Item 3.5 Menu.open  Hello World.txt  ", Kind::Call,
       "Canvas/v1.2 Menu/file.txt  Item 3.5", "Menu", "open", "Hello World.txt"},
      // Only the first target counts; a later one is part of the argument.
      {"call Canvas/Panel Mixer.setVolume Music.loud 0.5", Kind::Call, "Canvas/Panel", "Mixer", "setVolume",
       "Music.loud 0.5"},
      {"call Loja Player.jump # buy first", Kind::Call, "Loja", "Player", "jump", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The time is added here, so the rows show just the action part.
    Script script = parseOk(std::string("1 ") + c.text);
    ASSERT_EQ(script.actions.size(), 1u);
    const ScriptAction& a = script.actions[0];
    EXPECT_EQ(a.kind, c.kind);
    EXPECT_EQ(a.path, c.path);
    EXPECT_EQ(a.name, c.type);
    EXPECT_EQ(a.operation, c.operation);
    EXPECT_EQ(a.argument, c.argument);
  }
}

// Each message is tested in two pieces: its start, which fixes file and line, and a part of its
// wording. The rows with a short second piece, such as "got '-1'", rely on the row for 'abc' to
// test the full sentence.
TEST(ScriptParse, MalformedLinesNameFileLineAndWhatWasExpected) {
  struct Case {
    const char* text;
    const char* where;  // the message starts with this
    const char* what;   // and contains this
  };
  const Case cases[] = {
      {"0 press Jump\n1 press", "x.txt:2: ", "expected 'press NAME', got 'press'"},
      {"1 press Jump Slide", "x.txt:1: ", "expected 'press NAME', got 'press Jump Slide'"},
      {"1 release", "x.txt:1: ", "expected 'release NAME', got 'release'"},
      {"# c\n\n1 jmup", "x.txt:3: ",
       "unknown action 'jmup' (expected press, release, touch, pointer, click, call, video, scene, "
       "checksum, key)"},
      {"1 key", "x.txt:1: ", "expected 'key NAME', got 'key'"},
      {"1 Press Jump", "x.txt:1: ", "unknown action 'Press'"},
      // Times: digits with at most one decimal point, nothing else.
      {"abc press Jump",
       "x.txt:1: ", "expected a time in seconds (a non-negative decimal number), got 'abc'"},
      {"press Jump", "x.txt:1: ", "expected a time in seconds (a non-negative decimal number), got 'press'"},
      {"-1 press Jump", "x.txt:1: ", "got '-1'"},
      {"+1 press Jump", "x.txt:1: ", "got '+1'"},
      {"1.5s press Jump", "x.txt:1: ", "got '1.5s'"},
      {"1e3 press Jump", "x.txt:1: ", "got '1e3'"},
      {"1.2.3 press Jump", "x.txt:1: ", "got '1.2.3'"},
      {". press Jump", "x.txt:1: ", "got '.'"},
      {"inf press Jump", "x.txt:1: ", "got 'inf'"},
      {"nan press Jump", "x.txt:1: ", "got 'nan'"},
      {"0 press Jump\n\n2", "x.txt:3: ", "expected 'TIME ACTION ...', got '2'"},
      {"2   # a comment, no action", "x.txt:1: ", "expected 'TIME ACTION ...', got '2'"},
      // Touch and pointer: arity, words and strict numbers.
      {"1 touch 0 began 3", "x.txt:1: ", "expected 'touch ID began|moved|ended X Y', got 'touch 0 began 3'"},
      {"1 touch 0 began 3 4 5", "x.txt:1: ", "expected 'touch ID began|moved|ended X Y'"},
      {"1 touch 0 start 3 4", "x.txt:1: ", "expected 'touch ID began|moved|ended X Y'"},
      {"1 touch 0 Began 3 4", "x.txt:1: ", "expected 'touch ID began|moved|ended X Y'"},
      {"1 touch -1 began 3 4", "x.txt:1: ", "expected 'touch ID began|moved|ended X Y'"},
      {"1 touch -0 began 3 4", "x.txt:1: ", "expected 'touch ID began|moved|ended X Y'"},
      {"1 touch 1.5 began 3 4", "x.txt:1: ", "expected 'touch ID began|moved|ended X Y'"},
      {"1 touch 99999999999 began 3 4", "x.txt:1: ", "expected 'touch ID began|moved|ended X Y'"},
      {"1 touch 0 began 3px 4", "x.txt:1: ", "expected 'touch ID began|moved|ended X Y'"},
      {"1 touch 0 began nan 4", "x.txt:1: ", "expected 'touch ID began|moved|ended X Y'"},
      {"1 touch 0 began 3 inf", "x.txt:1: ", "expected 'touch ID began|moved|ended X Y'"},
      {"1 touch 0 began 1e39 4", "x.txt:1: ", "expected 'touch ID began|moved|ended X Y'"},
      {"1 pointer click 3 4", "x.txt:1: ", "expected 'pointer down|up|move X Y', got 'pointer click 3 4'"},
      {"1 pointer down 3", "x.txt:1: ", "expected 'pointer down|up|move X Y'"},
      {"1 pointer down 3 4,", "x.txt:1: ", "expected 'pointer down|up|move X Y'"},
      // Rest-of-line arguments must not be empty.
      {"1 click", "x.txt:1: ", "expected 'click OBJECT/PATH', got 'click'"},
      {"1 click   # nothing", "x.txt:1: ", "expected 'click OBJECT/PATH', got 'click'"},
      {"1 scene", "x.txt:1: ", "expected 'scene NAME', got 'scene'"},
      // Calls need an Identifier.identifier word.
      {"1 call", "x.txt:1: ", "expected 'call [OBJECT/PATH] Component.operation [ARG]', got 'call'"},
      {"1 call Canvas/Menu Play", "x.txt:1: ", "expected 'call [OBJECT/PATH] Component.operation [ARG]'"},
      {"1 call Player.", "x.txt:1: ", "expected 'call [OBJECT/PATH] Component.operation [ARG]'"},
      {"1 call .jump", "x.txt:1: ", "expected 'call [OBJECT/PATH] Component.operation [ARG]'"},
      {"1 call 9Lives.go", "x.txt:1: ", "expected 'call [OBJECT/PATH] Component.operation [ARG]'"},
      {"1 call Player.jump.now", "x.txt:1: ", "expected 'call [OBJECT/PATH] Component.operation [ARG]'"},
      {"1 call Player:jump", "x.txt:1: ", "expected 'call [OBJECT/PATH] Component.operation [ARG]'"},
      {"1 video", "x.txt:1: ", "expected 'video Finished|Skipped|Failed', got 'video'"},
      {"1 video finished", "x.txt:1: ", "expected 'video Finished|Skipped|Failed'"},
      {"1 video Done", "x.txt:1: ", "expected 'video Finished|Skipped|Failed'"},
      {"1 video Skipped Failed", "x.txt:1: ", "expected 'video Finished|Skipped|Failed'"},
      // Checksums: exactly 16 lowercase hex digits.
      {"1 checksum", "x.txt:1: ", "expected 'checksum HEX16', got 'checksum'"},
      {"1 checksum 0000000deadbeef", "x.txt:1: ", "expected 'checksum HEX16'"},
      {"1 checksum 0000000000deadbeef", "x.txt:1: ", "expected 'checksum HEX16'"},
      {"1 checksum 00000000DEADBEEF", "x.txt:1: ", "expected 'checksum HEX16'"},
      {"1 checksum 0x000000deadbeef", "x.txt:1: ", "expected 'checksum HEX16'"},
      {"1 checksum 000000000000000g", "x.txt:1: ", "expected 'checksum HEX16'"},
      {"1 checksum 00000000deadbeef 1", "x.txt:1: ", "expected 'checksum HEX16'"},
      // Replay headers.
      {"# runfire replay\n# seed x\n# scene Jogo", "x.txt:2: ", "expected '# seed N', got '# seed x'"},
      {"# runfire replay\n# seed -1\n# scene Jogo", "x.txt:2: ", "expected '# seed N'"},
      {"# runfire replay\n# seed 18446744073709551616\n# scene Jogo", "x.txt:2: ", "expected '# seed N'"},
      {"# runfire replay\n# seed 5\n# scene", "x.txt:3: ", "expected '# scene NAME'"},
      {"# runfire replay\n# seed 5\n# seed 6\n# scene Jogo", "x.txt:3: ", "duplicate '# seed'"},
      {"# runfire replay\n# scene Jogo\n0 press Jump", "x.txt:1: ", "no '# seed N'"},
      {"# runfire replay\n# seed 5\n0 press Jump", "x.txt:1: ", "no '# scene NAME'"},
      // Scene names stay in the scenes folder.
      {"1 scene ../../etc/x", "x.txt:1: ", "scene name '../../etc/x' holds '/'"},
      {"# runfire replay\n# seed 5\n# scene ..", "x.txt:3: ", "scene name '..' holds '..'"},
      // Control characters, anywhere but a line's end (CR LF is a line end).
      {"0 press Jump\n1 click Canvas/\x01Start", "x.txt:2: ", "control character 0x01 in the line"},
      {"1 scene Jo\x1bgo", "x.txt:1: ", "control character 0x1b"},
      {"1 press Jump\r\r\n", "x.txt:1: ", "control character 0x0d"},
      {"1 press Jump # note\x7f", "x.txt:1: ", "control character 0x7f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string message = parseError(c.text);
    EXPECT_TRUE(message.starts_with(c.where)) << message;
    EXPECT_NE(message.find(c.what), std::string::npos) << message;
  }
}

// Times may stay equal but not fall, and the message quotes both times as they were written, so
// "2.000" is not shortened to 2.
TEST(ScriptParse, TimeMayNotGoBackwards) {
  EXPECT_EQ(parseError("0 press Jump\n2 release Jump\n1.5 press Jump"),
            "x.txt:3: time 1.5 is earlier than the previous line's 2");
  // The previous line is the previous action, quoted as written.
  EXPECT_EQ(parseError("2.000 press Jump\n# c\n\n1.5 press Slide"),
            "x.txt:4: time 1.5 is earlier than the previous line's 2.000");
  // The order holds between different kinds of action too, here a checksum and a press.
  EXPECT_EQ(parseError("5 checksum 0000000000000001\n4 press Jump"),
            "x.txt:2: time 4 is earlier than the previous line's 5");
  // Compared as doubles, not rounded: 0.3 is below 0.1 + 0.2.
  EXPECT_EQ(parseError("0.30000000000000004 press Jump\n0.3 press Slide"),
            "x.txt:2: time 0.3 is earlier than the previous line's 0.30000000000000004");

  // "1" and "1.0" are the same double, so the third line is not earlier. Actions of equal time
  // keep the order of the text.
  Script same = parseOk("1 press Jump\n1 release Jump\n1.0 press Slide");
  ASSERT_EQ(same.actions.size(), 3u);
  EXPECT_EQ(linesOf(same.actions), (std::vector<int>{1, 2, 3}));
}

// Actions with values that a fixed number of decimals would not carry exactly.
std::vector<ScriptAction> awkwardActions() {
  // One third has no finite decimal form, so it reads back equal only if enough digits are
  // written.
  const double third = 1.0 / 3.0;
  double frames = 0;
  // Adding 1/60 a thousand times gathers rounding errors, so the sum lies near 16.67 with digits
  // that no short decimal matches.
  for (int i = 0; i < 1000; ++i) frames += 1.0 / 60.0;  // accumulated like a frame clock
  // The times must not fall from one entry to the next, because a test joins the lines into one
  // script: 0.1 + 0.2 comes before one third, and the 1000 summed frames, about 16.67, come after
  // 8. The float limits and the largest touch id test the ends of the ranges.
  return {
      press(0, "Jump"),
      release(1e-7, "Jump"),
      touch(0.1, 3, TouchEvent::Began, 0.1f, -1e-3f),
      touch(0.1 + 0.2, 2147483647, TouchEvent::Moved, 1e20f, std::numeric_limits<float>::max()),
      touch(third, 0, TouchEvent::Ended, std::numeric_limits<float>::min(), 1.0f / 3.0f),
      pointer(third, PointerEvent::Down, 640, 360),
      pointer(2.5, PointerEvent::Up, -0.5f, 12345.678f),
      pointer(2.5, PointerEvent::Move, 7, 8),
      click(3, "Canvas/Menu Panel/Play Again? (2)"),
      call(3, "", "Player", "jump"),
      call(4, "", "Player", "setSpeed", "2.5"),
      call(5, "Inimigos/RobôBomba (1)", "RobôBomba", "explode"),
      call(6, "Canvas/Shop Panel", "ShopUI", "buy", "Escudo Duplo"),
      video(7, VideoResult::Failed),
      video(7, VideoResult::Skipped),
      video(7, VideoResult::Finished),
      scene(8, "CenarioNave 1"),
      key(8, "Left Shift"),
      checksum(frames, 0),
      checksum(frames, std::numeric_limits<uint64_t>::max()),
      checksum(86400.0 * 365, 0x00f0000000000a01ull),
  };
}

// Each action makes the trip twice: alone, where a mismatch is easy to place, and then as one line
// of a file with all the others.
TEST(ScriptFormat, EveryActionKindReadsBackIdentical) {
  std::vector<ScriptAction> actions = awkwardActions();
  std::string file;
  for (size_t i = 0; i < actions.size(); ++i) {
    // A reference, since the line numbers set below must end up in the list that is compared with
    // the whole file.
    ScriptAction& a = actions[i];
    std::string line = rf::formatAction(a);
    SCOPED_TRACE(line);
    ASSERT_TRUE(line.ends_with('\n'));
    // The first line break found is also the last character, so there is none inside the line that
    // would split the action in two.
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "one action is one line";
    a.line = 1;
    Script alone = parseOk(line);
    ASSERT_EQ(alone.actions.size(), 1u);
    EXPECT_EQ(alone.actions[0], a);
    file += line;
    a.line = static_cast<int>(i) + 1;
  }
  Script whole = parseOk(file);
  EXPECT_EQ(whole.actions, actions);
}

// The actions are compared and not the texts, because the written form may differ from the source:
// a comment is gone, and "01" or "1e-3" may be spelt in another way. Line numbers still agree, as
// the source has one action on each line and no line without one.
TEST(ScriptFormat, ParsedActionsWriteBackToTheSameActions) {
  // Strings as the parser leaves them: inner blanks, '#' inside words, dotted path words.
  Script first = parseOk(
      "0.016666666666666666 click   Canvas/Item#2  (b)?  # comment\n"
      "1 call Canvas/v1.2 Menu  Item 3.5 Menu.open  Hello World.txt  Music.loud\n"
      "1 call\tPlayer.jump\t\n"
      "2 scene  Cenario 1 \n"
      "3 touch 01 moved 1e-3 -0\n");
  std::string written;
  for (const ScriptAction& a : first.actions) written += rf::formatAction(a);
  Script second = parseOk(written);
  EXPECT_EQ(second.actions, first.actions);
}

TEST(ScriptFormat, WritesTheShortestExactFormOfTheFileFormat) {
  struct Case {
    ScriptAction action;
    const char* line;
  };
  // The form has to stay within what the parser accepts. A time may not have an exponent, so 1e-7
  // is written out as 0.0000001, and a checksum needs exactly 16 digits, so 0xdeadbeef is filled
  // up with eight zeros. A call without a path or argument leaves no extra blank.
  const Case cases[] = {
      {touch(90 * (1.0 / 60.0), 2, TouchEvent::Moved, 10, -3.5f), "1.5 touch 2 moved 10 -3.5\n"},
      {checksum(3, 0xdeadbeefull), "3 checksum 00000000deadbeef\n"},
      {call(0.1, "", "Player", "jump"), "0.1 call Player.jump\n"},
      {call(2, "Canvas/Shop", "ShopUI", "buy", "3"), "2 call Canvas/Shop ShopUI.buy 3\n"},
      {video(1e-7, VideoResult::Skipped), "0.0000001 video Skipped\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(rf::formatAction(c.action), c.line);
}

TEST(ScriptReplay, HeaderFieldsAreReadFromTheLeadingComments) {
  // The largest 64-bit value would be lost if the seed passed through a signed integer or a double
  // on its way.
  const uint64_t seed = std::numeric_limits<uint64_t>::max();
  std::string text = rf::formatReplayHeader(seed, "CenarioNave 1", "0.1.0 (abc123)");
  text += rf::formatAction(press(0, "Jump"));
  text += rf::formatAction(checksum(1, 42));
  Script replay = parseOk(text);
  EXPECT_EQ(replay.seed, seed);
  EXPECT_EQ(replay.scene, "CenarioNave 1");
  EXPECT_EQ(replay.build, "0.1.0 (abc123)");
  ASSERT_EQ(replay.actions.size(), 2u);
  EXPECT_EQ(replay.actions[0].line, 5) << "actions follow the four header lines";
  EXPECT_EQ(replay.actions[1].checksum, 42u);

  Script noBuildText = parseOk(rf::formatReplayHeader(7, "Jogo", ""));
  // An empty build is still written and reads back as a present, empty string. That differs from a
  // header without a build line, where the value is absent, as in the next script.
  EXPECT_EQ(noBuildText.build, std::optional<std::string>(""));

  // Written by hand: other comments, blank lines, no build, no space after '#'.
  Script byHand = parseOk("# runfire replay\n# recorded on CI\n\n# scene Jogo\n#seed 7\n0 press Jump\n");
  // The scene stands before the seed here, and a blank line lies between them and the marker, so
  // neither the order nor a gap matters to the header.
  EXPECT_EQ(byHand.seed, 7u);
  EXPECT_EQ(byHand.scene, "Jogo");
  EXPECT_FALSE(byHand.build);

  // Header-like comments after the first action are plain comments.
  Script later = parseOk("# runfire replay\n# seed 1\n# scene A\n0 press Jump\n# seed 2\n# scene B\n");
  // The first action closes the header. Without that rule, the second seed would be a duplicate
  // and an error.
  EXPECT_EQ(later.seed, 1u);
  EXPECT_EQ(later.scene, "A");
}

TEST(ScriptReplay, PlainScriptsHaveNoHeaderEvenWithHeaderLikeComments) {
  // Three ways to fall short of a replay: no marker at all, a marker on the second line after a
  // blank one, and a marker after an action. The marker counts only on the first line.
  for (const char* text : {"# seed 5\n# scene Menu\n# build x\n0 press Jump\n",
                           "\n# runfire replay\n# seed 5\n# scene Menu\n0 press Jump\n",
                           "0 press Jump\n# runfire replay\n# seed 5\n"}) {
    SCOPED_TRACE(text);
    Script script = parseOk(text);
    EXPECT_FALSE(script.seed);
    EXPECT_FALSE(script.scene);
    EXPECT_FALSE(script.build);
    // The header-like lines are passed over as comments, and the single action is still read.
    EXPECT_EQ(script.actions.size(), 1u);
  }
}

TEST(ScriptPlayer, HandsOutDueActionsOnceEachInOrder) {
  Script script = parseOk("0 press Jump\n0.5 release Jump\n0.5 press Slide\n1 release Slide\n3 scene Jogo\n");
  // The player hands out views into this script's actions, so the script has to outlive it and
  // must not change while it plays.
  rf::ScriptPlayer player(script);
  EXPECT_FALSE(player.done());

  struct Step {
    double t;
    std::vector<int> lines;
  };
  const Step steps[] = {
      {0, {1}}, {0, {}}, {0.49, {}}, {0.5, {2, 3}}, {0.2, {}}, {2.9, {4}}, {100, {5}}, {200, {}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.t);
    std::span<const ScriptAction> due = player.due(s.t);
    EXPECT_EQ(linesOf(due), s.lines);
    // EXPECT_EQ above does not stop the test, so the sizes are checked again before the first
    // elements are used. Each line of this script holds an action, so line n is at index n - 1.
    if (!due.empty() && due.size() == s.lines.size()) {
      EXPECT_EQ(&due[0], &script.actions[s.lines[0] - 1]) << "a view into the script";
    }
    // The player is done as soon as the last action has been handed out, in the same step and not
    // one call later.
    EXPECT_EQ(player.done(), s.t >= 100);
  }

  Script empty;
  rf::ScriptPlayer none(empty);
  // An empty script is done before the first call, so a loop that waits for done() does not hang
  // on it.
  EXPECT_TRUE(none.done());
  EXPECT_TRUE(none.due(1e9).empty());
}

TEST(ScriptPlayer, RecordedFrameTimeReplaysOnTheSameFrame) {
  // A recorder writes the frame clock's time; the replay's clock reaches the
  // same double on the same frame, and the action must be due then, not later.
  std::vector<double> clock{0};
  // The clock is built by repeated addition, as a frame loop does it. Multiplying the frame number
  // by 1/60 could give a slightly different double.
  for (int i = 0; i < 200; ++i) clock.push_back(clock.back() + 1.0 / 60.0);
  const int frame = 137;
  // The time passes through text here. If it came back larger by even the smallest step, the
  // action would not be due until frame 138.
  Script script = parseOk(rf::formatAction(press(clock[frame], "Jump")));
  rf::ScriptPlayer player(script);
  // The assertion ends the test at the first frame that gets the action too early; otherwise the
  // check of frame 137 would fail as well and hide the cause.
  for (int i = 0; i < frame; ++i) ASSERT_TRUE(player.due(clock[i]).empty()) << "frame " << i;
  EXPECT_EQ(player.due(clock[frame]).size(), 1u);
  EXPECT_TRUE(player.done());
}

TEST(ScriptFile, LoadingNamesThePathInResultsAndErrors) {
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "runfire_script_test";
  // An existing folder is no error, and the streams below overwrite old files, so leftovers of a
  // stopped run do no harm.
  std::filesystem::create_directories(dir);
  const std::filesystem::path good = dir / "jump.txt";
  const std::filesystem::path bad = dir / "bad jump.txt";
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before it is loaded.
  std::ofstream(good) << "0 press Jump\n0.5 release Jump\n";
  std::ofstream(bad) << "0 press Jump\n1 press\n";

  auto loaded = rf::loadScriptFile(good);
  // The text after the assertion is evaluated only if it fails, so std::get does not throw for a
  // script that was loaded.
  ASSERT_TRUE(std::holds_alternative<Script>(loaded)) << std::get<ScriptError>(loaded).message;
  EXPECT_EQ(std::get<Script>(loaded).fileName, good.string());
  EXPECT_EQ(std::get<Script>(loaded).actions.size(), 2u);

  auto broken = rf::loadScriptFile(bad);
  ASSERT_TRUE(std::holds_alternative<ScriptError>(broken));
  // The path stands in the message as it is, with its blank and without quotes, followed by the
  // line number.
  EXPECT_EQ(std::get<ScriptError>(broken).message, bad.string() + ":2: expected 'press NAME', got 'press'");

  const std::filesystem::path missing = dir / "missing.txt";
  auto absent = rf::loadScriptFile(missing);
  ASSERT_TRUE(std::holds_alternative<ScriptError>(absent));
  // Just the start is compared; the rest of the message is left open.
  EXPECT_TRUE(std::get<ScriptError>(absent).message.starts_with(missing.string() + ": cannot open"))
      << std::get<ScriptError>(absent).message;

  // On some systems a folder can be opened as a file and fails only when it is read, so the
  // expected text stops at "cannot" and does not say which step failed.
  auto folder = rf::loadScriptFile(dir);
  ASSERT_TRUE(std::holds_alternative<ScriptError>(folder));
  EXPECT_TRUE(std::get<ScriptError>(folder).message.starts_with(dir.string() + ": cannot "))
      << std::get<ScriptError>(folder).message;

  std::filesystem::remove_all(dir);
}

}  // namespace
