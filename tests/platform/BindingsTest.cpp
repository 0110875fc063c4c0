/*
 * Checks how bindings for keys, mouse and gamepad, volumes and window preferences are read from
 * JSON text, looked up by physical input and written back. Two ways of reading are covered: parse
 * is strict and gives either a Bindings or the text of an error, while read and loadFile keep the
 * default for a wrong entry and apply the rest. Tables of faulty texts drive the loops for both
 * ways. Tests that need a real file use a fixture with its own temporary folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Bindings.h"
#include "platform/Log.h"

namespace rf {
namespace {

using Names = std::vector<std::string>;

// std::span has no operator==, so the lookup result is copied into a vector that EXPECT_EQ can
// compare, by order as well as by content.
Names names(std::span<const std::string> s) { return Names(s.begin(), s.end()); }

// For texts that must be accepted. An error is recorded as a test failure and the defaults are
// returned, so the calling test runs on instead of ending in an exception from std::get.
Bindings parsed(std::string_view text) {
  auto r = Bindings::parse(text, "prefs.json");
  if (auto* error = std::get_if<std::string>(&r)) {
    ADD_FAILURE() << *error;
    return Bindings::defaults();
  }
  return std::get<Bindings>(std::move(r));
}

TEST(BindingsDefaults, ButtonsVolumesAndWindow) {
  // The fields are name, keys, mouse buttons and gamepad inputs. Vector equality also fixes the
  // order of the buttons, and a lookup that finds two of them, such as Slide and MenuDown for
  // "Down", lists them in this order.
  const std::vector<Bindings::Button> expected = {
      {"Jump", {"Up", "W", "Space"}, {}, {"a", "dpup", "lefty-"}},
      {"Slide", {"Down", "S"}, {}, {"dpdown", "lefty+"}},
      {"Fire", {"J"}, {"left"}, {"x", "rightshoulder"}},
      {"Pause", {"Escape", "P"}, {}, {"start"}},
      {"MenuUp", {"Up"}, {}, {"dpup"}},
      {"MenuDown", {"Down", "Tab"}, {}, {"dpdown"}},
      {"MenuLeft", {"Left"}, {}, {"dpleft"}},
      {"MenuRight", {"Right"}, {}, {"dpright"}},
      {"Submit", {"Return", "Keypad Enter"}, {}, {"a"}},
  };
  Bindings b = Bindings::defaults();
  EXPECT_EQ(b.buttons(), expected);
  EXPECT_FLOAT_EQ(b.musicVolume(), 0.8f);
  EXPECT_FLOAT_EQ(b.effectsVolume(), 1.0f);
  EXPECT_EQ(b.window(), (Bindings::WindowPrefs{false, 1280, 720}));
}

TEST(BindingsDefaults, LookupsFromPhysicalInputsIgnoreCase) {
  Bindings b = Bindings::defaults();
  // The defaults are spelled "Space" and "Escape", so these pass only if matching folds case. An
  // unbound input such as Q gives an empty result.
  EXPECT_EQ(names(b.buttonsForKey("space")), Names{"Jump"});
  EXPECT_EQ(names(b.buttonsForKey("ESCAPE")), Names{"Pause"});
  // One key drives the runner and, on a screen of buttons, moves between them.
  EXPECT_EQ(names(b.buttonsForKey("Down")), (Names{"Slide", "MenuDown"}));
  EXPECT_EQ(names(b.buttonsForKey("return")), Names{"Submit"});
  EXPECT_EQ(names(b.buttonsForKey("Q")), Names{});
  EXPECT_EQ(names(b.buttonsForMouse("left")), Names{"Fire"});
  EXPECT_EQ(names(b.buttonsForMouse("right")), Names{});
  EXPECT_EQ(names(b.buttonsForGamepad("lefty-")), Names{"Jump"});
  EXPECT_EQ(names(b.buttonsForGamepad("lefty+")), Names{"Slide"});
  EXPECT_EQ(names(b.buttonsForGamepad("Start")), Names{"Pause"});
  // Unlike inputs, button names match by exact case: "Fire" is found and "fire" gives a null
  // pointer.
  ASSERT_NE(b.findButton("Fire"), nullptr);
  EXPECT_EQ(b.findButton("fire"), nullptr);
}

TEST(BindingsFile, OverridingOneButtonReplacesAllOfItsInputsAndKeepsTheOthers) {
  Bindings b = parsed(R"({ "buttons": { "Jump": { "keys": ["K"] } } })");
  const Bindings::Button* jump = b.findButton("Jump");
  ASSERT_NE(jump, nullptr);
  // Naming only keys still empties the mouse and gamepad lists, as the entry is not merged with
  // the default Jump. That is why "a", which by default drives Jump and Submit, is left with
  // Submit alone.
  EXPECT_EQ(*jump, (Bindings::Button{"Jump", {"K"}, {}, {}}));
  EXPECT_EQ(names(b.buttonsForKey("Space")), Names{});
  EXPECT_EQ(names(b.buttonsForGamepad("a")), Names{"Submit"});
  EXPECT_EQ(names(b.buttonsForKey("k")), Names{"Jump"});

  Bindings d = Bindings::defaults();
  for (const char* other : {"Slide", "Fire", "Pause"}) {
    const Bindings::Button* kept = b.findButton(other);
    ASSERT_NE(kept, nullptr) << other;
    EXPECT_EQ(*kept, *d.findButton(other)) << other;
  }
  EXPECT_EQ(b.buttons().size(), d.buttons().size());
  EXPECT_FLOAT_EQ(b.musicVolume(), d.musicVolume());
  EXPECT_EQ(b.window(), d.window());
}

TEST(BindingsFile, NewButtonsComeAfterTheDefaultsInFileOrderAndMayShareInputs) {
  // Zoom and Menu are not default names, so they are appended. Escape and Start already belong to
  // Pause, and sharing them is allowed: a lookup then lists Pause before Menu.
  Bindings b = parsed(R"({ "buttons": {
      "Zoom": { "keys": ["Z"] },
      "Menu": { "keys": ["escape", "Return"], "mouse": ["Right"], "gamepad": ["START", "LeftTrigger"] } } })");
  Names order;
  for (const auto& button : b.buttons()) order.push_back(button.name);
  EXPECT_EQ(order, (Names{"Jump", "Slide", "Fire", "Pause", "MenuUp", "MenuDown", "MenuLeft", "MenuRight",
                          "Submit", "Zoom", "Menu"}));
  EXPECT_EQ(names(b.buttonsForKey("Escape")), (Names{"Pause", "Menu"}));
  EXPECT_EQ(names(b.buttonsForGamepad("start")), (Names{"Pause", "Menu"}));
  // Keys stay as written for the back end; mouse and gamepad names are stored in lower case.
  EXPECT_EQ(*b.findButton("Menu"),
            (Bindings::Button{"Menu", {"escape", "Return"}, {"right"}, {"start", "lefttrigger"}}));
}

TEST(BindingsFile, SectionsAndFieldsLeftOutKeepTheirDefaults) {
  // Comments are accepted before and inside the object. The gaps in the sections are filled from
  // the defaults: effects stays 1.0 and the size stays 1280 by 720.
  Bindings b = parsed(R"(
    // the player only turned the music down
    { /* and went fullscreen */ "volume": { "music": 0.25 }, "window": { "fullscreen": true }, "buttons": {} })");
  EXPECT_FLOAT_EQ(b.musicVolume(), 0.25f);
  EXPECT_FLOAT_EQ(b.effectsVolume(), 1.0f);
  EXPECT_EQ(b.window(), (Bindings::WindowPrefs{true, 1280, 720}));
  EXPECT_EQ(b.buttons(), Bindings::defaults().buttons());

  // Both ends of the volume range are allowed, and whole numbers are accepted for it: 0 reads as
  // 0.0 and 1 as 1.0.
  Bindings edges =
      parsed(R"({ "volume": { "music": 0, "effects": 1 }, "window": { "width": 800, "height": 450 } })");
  EXPECT_FLOAT_EQ(edges.musicVolume(), 0.0f);
  EXPECT_FLOAT_EQ(edges.effectsVolume(), 1.0f);
  EXPECT_EQ(edges.window(), (Bindings::WindowPrefs{false, 800, 450}));
}

struct BadFile {
  const char* what;
  const char* text;
  std::vector<const char*> fragments;
};

const BadFile kBadFiles[] = {
    {"malformed: missing comma, on line 3",
     "{\n  \"buttons\": {\n    \"Jump\": { \"keys\": [\"Up\" \"W\"] }\n  }\n}",
     {"prefs.json:3:31: malformed JSON", "expected ']'"}},
    {"malformed: cut short (the column is one past the end)",
     "{ \"volume\": { \"music\": 0.5 }",
     {"prefs.json:1:29: malformed JSON", "end of input"}},
    {"malformed: columns count from the start of the line after a comment",
     "// settings\n{ \"window\": { \"fullscreen\": ture } }",
     {"prefs.json:2:30: malformed JSON"}},
    {"malformed: empty file", "", {"prefs.json:1:1: malformed JSON"}},
    {"not an object", "[1, 2]", {"prefs.json: top level: expected an object, got array"}},
    {"unknown section", R"({ "volume": {}, "sound": {} })", {"prefs.json: sound: unknown key"}},
    {"buttons not an object",
     R"({ "buttons": ["Jump"] })",
     {"prefs.json: buttons: expected an object, got array"}},
    {"button not an object",
     R"({ "buttons": { "Jump": ["Up"] } })",
     {"prefs.json: buttons.Jump: expected an object, got array"}},
    {"keys not an array",
     R"({ "buttons": { "Jump": { "keys": "Up" } } })",
     {"prefs.json: buttons.Jump.keys: expected an array of key names, got string"}},
    {"key not a string",
     R"({ "buttons": { "Jump": { "keys": ["Up", 7] } } })",
     {"prefs.json: buttons.Jump.keys[1]: expected a key name, got number"}},
    {"empty key name",
     R"({ "buttons": { "Fire": { "keys": ["J", ""] } } })",
     {"prefs.json: buttons.Fire.keys[1]: empty key name"}},
    {"unknown field of a button",
     R"({ "buttons": { "Jump": { "key": ["Up"] } } })",
     {"prefs.json: buttons.Jump.key: unknown key"}},
    {"unknown mouse button",
     R"({ "buttons": { "Fire": { "mouse": ["lft"] } } })",
     {"prefs.json: buttons.Fire.mouse[0]: unknown mouse button \"lft\""}},
    {"stick axis without a direction",
     R"({ "buttons": { "Jump": { "gamepad": ["a", "lefty"] } } })",
     {"prefs.json: buttons.Jump.gamepad[1]: a stick axis needs a direction", "\"lefty-\""}},
    {"unknown gamepad input",
     R"({ "buttons": { "Jump": { "gamepad": ["triangle"] } } })",
     {"prefs.json: buttons.Jump.gamepad[0]: unknown gamepad input \"triangle\""}},
    {"button name differing only in case",
     R"({ "buttons": { "jump": { "keys": ["K"] } } })",
     {"prefs.json: buttons.jump: button names are case-sensitive; did you mean \"Jump\"?"}},
    {"empty button name",
     R"({ "buttons": { "": { "keys": ["K"] } } })",
     {"prefs.json: buttons: empty button name"}},
    {"button written twice",
     R"({ "buttons": { "Jump": {}, "Slide": {}, "Jump": { "keys": ["K"] } } })",
     {"prefs.json: buttons: \"Jump\" is written twice"}},
    {"section written twice",
     R"({ "volume": {}, "volume": {} })",
     {"prefs.json: top level: \"volume\" is written twice"}},
    {"music above 1",
     R"({ "volume": { "music": 1.5 } })",
     {"prefs.json: volume.music: 1.5 is out of range (0 to 1)"}},
    {"effects below 0",
     R"({ "volume": { "effects": -0.1 } })",
     {"prefs.json: volume.effects: -0.1 is out of range (0 to 1)"}},
    {"volume not a number",
     R"({ "volume": { "music": "loud" } })",
     {"prefs.json: volume.music: expected a number, got string"}},
    {"unknown volume", R"({ "volume": { "master": 1 } })", {"prefs.json: volume.master: unknown key"}},
    {"window width not an integer",
     R"({ "window": { "width": 800.5 } })",
     {"prefs.json: window.width: expected an int, got number"}},
    {"window height zero",
     R"({ "window": { "height": 0 } })",
     {"prefs.json: window.height: 0 is out of range (1 to 100000)"}},
    {"fullscreen not a bool",
     R"({ "window": { "fullscreen": 1 } })",
     {"prefs.json: window.fullscreen: expected a bool, got number"}},
    {"first error wins", R"({ "volume": { "music": 2 }, "bogus": 1 })", {"volume.music"}},
};

TEST(BindingsFile, BadFilesSayWhereAndWhat) {
  for (const BadFile& c : kBadFiles) {
    SCOPED_TRACE(c.what);
    auto r = Bindings::parse(c.text, "prefs.json");
    const std::string* error = std::get_if<std::string>(&r);
    ASSERT_NE(error, nullptr) << "accepted";
    EXPECT_EQ(error->rfind("prefs.json", 0), 0u) << *error;
    EXPECT_EQ(error->find('\n'), std::string::npos) << "one line: " << *error;
    for (const char* f : c.fragments)
      EXPECT_NE(error->find(f), std::string::npos) << *error << "\nlacks: " << f;
  }
}

// The process id in the folder name keeps test programs that run at the same time out of one
// another's files.
class BindingsLoadFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("rf_bindings_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path write(const char* name, std::string_view text) {
    std::filesystem::path p = dir_ / name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the caller loads it.
    std::ofstream(p) << text;
    return p;
  }
  std::filesystem::path dir_;
};

TEST_F(BindingsLoadFile, MissingFileGivesTheDefaults) {
  auto r = Bindings::loadFile(dir_ / "absent.json");
  // The message after << is evaluated only when the assertion fails, and then the variant does
  // hold a string, so std::get does not throw.
  ASSERT_TRUE(std::holds_alternative<Bindings>(r)) << std::get<std::string>(r);
  EXPECT_EQ(std::get<Bindings>(r), Bindings::defaults());
}

TEST_F(BindingsLoadFile, ReadsTheFileAndNamesItInErrors) {
  auto good = Bindings::loadFile(write("good.json", R"({ "volume": { "effects": 0.5 } })"));
  ASSERT_TRUE(std::holds_alternative<Bindings>(good)) << std::get<std::string>(good);
  EXPECT_FLOAT_EQ(std::get<Bindings>(good).effectsVolume(), 0.5f);

  // A path that exists but cannot be read as a file is an error, unlike a missing one. The message
  // must begin with the path and a colon.
  auto dir = Bindings::loadFile(dir_);
  ASSERT_TRUE(std::holds_alternative<std::string>(dir)) << "a folder is not a settings file";
  EXPECT_EQ(std::get<std::string>(dir).rfind(dir_.string() + ": ", 0), 0u) << std::get<std::string>(dir);
}

// A wrong entry must not keep the program from starting: it is logged in one
// line naming the file and the field, and keeps its default; the rest of the
// file still applies.
struct BadEntry {
  const char* what;
  const char* text;
  const char* logged;  // after the file name
};

// The test below also picks rows 0, 2 and 5 by index, so a row added or moved here must not shift
// those. The wording depends on the kind of fault: -5 fits an int and fails the range check, while
// 1e10 exceeds the largest 32-bit int, 2147483647, and is reported as a wrong type.
const BadEntry kBadEntries[] = {
    {"number out of range", "{\n  \"volume\": { \"music\": 3, \"effects\": 0.5 }\n}\n",
     ": volume.music: 3 is out of range (0 to 1)"},
    {"number beyond a double", R"({"volume": {"music": 1e999}})",
     ": volume.music: number out of range (1e999)"},
    {"negative window size", R"({"window": {"width": -5, "height": 600}})",
     ": window.width: -5 is out of range (1 to 100000)"},
    {"window size beyond an int", R"({"window": {"width": 1e10, "height": 600}})",
     ": window.width: expected an int, got number"},
    {"integer beyond 64 bits", R"({"window": {"height": 99999999999999999999999}})",
     ": window.height: expected an int, got number"},
    {"bad gamepad input", R"({"buttons": {"Jump": {"gamepad": ["zz"]}, "Fire": {"keys": ["K"]}}})",
     ": buttons.Jump.gamepad[0]: unknown gamepad input \"zz\""},
};

TEST_F(BindingsLoadFile, AWrongEntryIsLoggedAndKeepsItsDefault) {
  const Bindings defaults = Bindings::defaults();
  for (const BadEntry& c : kBadEntries) {
    SCOPED_TRACE(c.what);
    std::filesystem::path file = write("input.json", c.text);
    // A new capture for each row, opened before loadFile, so that the single line expected below
    // belongs to this row.
    LogCapture log;
    auto r = Bindings::loadFile(file);
    ASSERT_TRUE(std::holds_alternative<Bindings>(r)) << std::get<std::string>(r);
    const Bindings& b = std::get<Bindings>(r);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind(file.string() + c.logged, 0), 0u) << log.lines()[0];
    EXPECT_EQ(b.problems().size(), 1u);
    // Effects volume and window height are not compared here, because some rows set them to valid
    // values that do apply.
    EXPECT_FLOAT_EQ(b.musicVolume(), defaults.musicVolume());
    EXPECT_EQ(b.window().width, defaults.window().width);
    // In the last row one bad gamepad input drops the whole entry for Jump, so its default keys
    // stay as well.
    EXPECT_EQ(*b.findButton("Jump"), *defaults.findButton("Jump"));
  }
  // What the files got right still applies.
  Bindings mixed = Bindings::read(kBadEntries[0].text, "input.json");
  EXPECT_FLOAT_EQ(mixed.effectsVolume(), 0.5f);
  // Fields of a section stand on their own: width -5 is refused, yet height 600 from the same
  // object is used.
  Bindings window = Bindings::read(kBadEntries[2].text, "input.json");
  EXPECT_EQ(window.window().height, 600);
  Bindings buttons = Bindings::read(kBadEntries[5].text, "input.json");
  EXPECT_EQ(buttons.findButton("Fire")->keys, std::vector<std::string>{"K"});
  // The same text as row 1, whose load above records one problem. Equality with the defaults must
  // still hold, so a recorded problem must not count in the comparison.
  EXPECT_TRUE(Bindings::read(R"({"volume": {"music": 1e999}})", "input.json") == defaults);
}

TEST_F(BindingsLoadFile, WrittenOutDefaultsReadBackAsTheDefaults) {
  auto r = Bindings::loadFile(write("settings.json", Bindings::defaultsText()));
  ASSERT_TRUE(std::holds_alternative<Bindings>(r)) << std::get<std::string>(r);
  EXPECT_EQ(std::get<Bindings>(r), Bindings::defaults());
}

// A remapped button is written whole into the file the player keeps: the
// file's other buttons, sections and leading comments stay as they were, and
// an old file without a "buttons" section gains one.
TEST(BindingsFile, ARemappedButtonIsWrittenWholeAndTheRestIsKept) {
  Bindings b = Bindings::defaults();
  ASSERT_TRUE(b.setKeys("Fire", {"K"}));
  EXPECT_FALSE(b.setKeys("Nothing", {"K"}));
  ASSERT_EQ(b.buttonsForKey("k").size(), 1u);
  EXPECT_EQ(b.buttonsForKey("k")[0], "Fire");
  EXPECT_TRUE(b.buttonsForKey("J").empty()) << "the old key drives nothing any more";
  EXPECT_EQ(b.findButton("Fire")->mouse, std::vector<std::string>{"left"}) << "mouse and pad are kept";

  // The starting texts differ in what withButton finds: no "buttons" section at all, a section
  // without Fire, and the full text of the defaults.
  const struct {
    const char* name;
    std::string text;
  } files[] = {
      {"an old file: volumes only", "// mine\n{ \"volume\": { \"music\": 0.3 } }"},
      {"one with another button", "// mine\n{ \"buttons\": { \"Jump\": { \"keys\": [\"Q\"] } } }"},
      {"the written defaults", Bindings::defaultsText()},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    std::string error;
    // Read before the change, to compare with what this file itself gave: in the second file Jump
    // has only the key Q, not the default keys.
    const Bindings before = Bindings::read(f.text, "input.json");
    // withButton works on text and returns the new text; an empty result means failure, with the
    // reason in error.
    std::string out = Bindings::withButton(f.text, *b.findButton("Fire"), &error);
    ASSERT_FALSE(out.empty()) << error;
    Bindings after = Bindings::read(out, "input.json");
    EXPECT_TRUE(after.problems().empty()) << after.problems().front();
    // The mouse and gamepad inputs must be written too. An entry with keys alone would read back
    // with those lists empty, since it replaces the default button completely.
    EXPECT_EQ(*after.findButton("Fire"), *b.findButton("Fire"));
    EXPECT_EQ(*after.findButton("Jump"), *before.findButton("Jump"));
    EXPECT_EQ(after.musicVolume(), before.musicVolume());
    if (f.text.starts_with("// mine")) {
      EXPECT_TRUE(out.starts_with("// mine\n{"));
    }
  }
  std::string error;
  // An array has no place for a "buttons" section, so the result is empty and error tells why.
  EXPECT_TRUE(Bindings::withButton("[1, 2]", *b.findButton("Fire"), &error).empty());
  EXPECT_EQ(error, "not a JSON object");
}

}  // namespace
}  // namespace rf
