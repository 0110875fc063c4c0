/*
 * Feeds bad JSON text to the parser, the typed reader and the scene, animator, sound and bindings
 * loaders, and checks the messages that come back. A number can be refused at two stages: while
 * parsing, when not even a double can hold it, or later, when the field that receives it is too
 * narrow. Messages start with the file name, followed by a line and column for broken syntax or a
 * field path for a bad value. They must stay on one line even when the text itself contains line
 * breaks.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Probe.h"
#include "platform/Animator.h"
#include "platform/Bindings.h"
#include "platform/DataFile.h"
#include "platform/JsonReader.h"
#include "platform/Synth.h"
#include "platform/World.h"

namespace rf {
namespace {

TEST(JsonReaderTest, ParseFailuresAreOneLineWithWhereTheyHappened) {
  struct Case {
    const char* text;
    // The expected start of the message, not the whole of it; the parser may add its own detail
    // after it.
    const char* error;
  };
  // Broken syntax has a position but no path. In the first case the second line is `  "a": tru`,
  // ten characters long, so the parser gives up at the line break in column 11. 1e999 is
  // well-formed JSON that overflows a double, so it is reported by path instead, and at the top
  // level there is no path to print.
  const Case cases[] = {
      {"{\n  \"a\": tru\n}", "x.json:2:11: malformed JSON: syntax error"},
      {"{\"a\": {\"b\": [1, 1e999]}}", "x.json: a.b[1]: number out of range (1e999)"},
      {"{\"a\": [{\"c\": -1e400}]}", "x.json: a[0].c: number out of range (-1e400)"},
      {"1e999", "x.json: number out of range (1e999)"},
      {"", "x.json:1:1: malformed JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // None of the texts yields 7, so finding it afterwards shows that a failed parse did not write
    // to the output.
    nlohmann::json j = 7;
    std::string error;
    EXPECT_FALSE(parseJson(c.text, "x.json", j, error));
    // A search limited to position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(j, 7) << "the output is left alone";
  }
  nlohmann::json j;
  std::string error;
  std::vector<std::string> duplicates;
  // A comment and a repeated key do not fail the parse; the repeat is reported through the
  // separate list, with the path of the object that holds it.
  EXPECT_TRUE(parseJson("{\"a\": {\"b\": 1, \"b\": 2}} // note", "x.json", j, error, &duplicates));
  EXPECT_EQ(duplicates, std::vector<std::string>{"x.json: a: \"b\" is written twice"});
}

TEST(JsonReaderTest, TypedReadsRefuseWhatTheTypeCannotHold) {
  using nlohmann::json;
  // One reader serves all the calls below and collects their errors in call order, which the list
  // at the end relies on.
  JsonReader<> r("x.json");
  int i = 5;
  float f = 5;
  double d = 5;
  // 1e10 is a whole number, but written this way it is stored as floating point, so it is refused
  // for its kind before the range matters.
  EXPECT_FALSE(r.integer(json(1e10), "i", -100, 100, i));
  // The caller's limits are wider than an int, so the message shows the int limits that really
  // apply.
  EXPECT_FALSE(r.integer(json(5000000000LL), "i", LLONG_MIN, LLONG_MAX, i)) << "beyond an int";
  // This is 2^64 - 1, which would turn into -1 if converted to a signed 64-bit value; the message
  // has to show the number as written.
  EXPECT_FALSE(r.integer(json(18446744073709551615ULL), "i", 0, LLONG_MAX, i));
  EXPECT_FALSE(r.integer(json(-1), "size", 0, 10, i));
  // 1e39 fits a double but exceeds the largest float, about 3.4e38.
  EXPECT_FALSE(r.finiteFloat(json(1e39), "f", f));
  EXPECT_FALSE(r.number(json(-0.5), "d", 0, 1, d));
  EXPECT_FALSE(r.number(json("1"), "d", 0, 1, d));
  // Refused reads leave the caller's default in place.
  EXPECT_EQ(i, 5);
  EXPECT_EQ(f, 5);
  EXPECT_EQ(d, 5);
  EXPECT_EQ(r.errors(), (std::vector<std::string>{
                            "x.json: i: expected an int, got number",
                            "x.json: i: 5000000000 is out of range (-2147483648 to 2147483647)",
                            "x.json: i: 18446744073709551615 is out of range (0 to 2147483647)",
                            "x.json: size: -1 is out of range (0 to 10)",
                            "x.json: f: 1e+39 is out of range (-3.40282e+38 to 3.40282e+38)",
                            "x.json: d: -0.5 is out of range (0 to 1)",
                            "x.json: d: expected a number, got string",
                        }));
}

// Every kind of JSON file refuses numbers out of range through the same
// reader, naming the file and the field, and none of them ends the program.
TEST(JsonReaderTest, EveryFileKindRefusesNumbersOutOfRange) {
  World world;
  // The four lambdas give loaders with different signatures one shape, text in and first message
  // out, so that a single table can drive them all.
  auto scene = [&](const char* text) {
    std::vector<GameObject*> roots;
    std::string error;
    EXPECT_FALSE(buildSceneText(world, text, "s.json", roots, error));
    return error;
  };
  auto controller = [](const char* text) {
    std::string error;
    EXPECT_EQ(AnimatorController::parse(text, "c.json", error), nullptr);
    return error;
  };
  auto sound = [](const char* text) {
    SoundRecipe recipe;
    std::string error;
    EXPECT_FALSE(parseSound(text, "s.json", recipe, error));
    return error;
  };
  // Reading bindings returns an object even for bad input and lists what went wrong. With no
  // problems this gives an empty string, which then fails the prefix check below.
  auto settings = [](const char* text) {
    Bindings b = Bindings::read(text, "input.json");
    return b.problems().empty() ? std::string() : b.problems().front();
  };
  struct Case {
    // std::function is needed because the scene lambda captures the world and so cannot become a
    // plain function pointer.
    std::function<std::string(const char*)> read;
    const char* text;
    const char* error;
  };
  // 1e999 fails in parsing, so its path uses indexes, as in objects[0]; 1e39 parses and is refused
  // by the field, where scene messages name the object instead. 4294967297 is 2^32 + 1: cut to 32
  // bits it would become layer 1, a valid one, so the range must be checked before narrowing.
  const Case cases[] = {
      {scene, R"({"objects": [{"name": "A", "rotation": 1e999}]})",
       "s.json: objects[0].rotation: number out of range (1e999)"},
      {scene, R"({"objects": [{"name": "A", "position": [1e39, 0]}]})",
       "s.json: A: position: [x, y, z]: 1e+39"},
      {scene, R"({"objects": [{"name": "A", "components": [{"type": "Probe", "value": 3000000000}]}]})",
       "s.json: A: Probe.value: 3000000000 is out of range"},
      {scene, R"({"objects": [{"name": "A", "components": [{"type": "Probe", "speed": -1e300}]}]})",
       "s.json: A: Probe.speed: -1e+300 is out of range"},
      {scene, R"({"objects": [{"name": "A", "layer": 4294967297}]})",
       "s.json: A: layer: expected a layer number 0..31: 4294967297 is out of range (0 to 31)"},
      {scene, R"({"objects": [], "layerCollisions": {"ignore": [[4294967297, 2]]}})",
       "s.json: layerCollisions: ignore[0]: expected [a, b] with layers 0..31"},
      {controller, R"({"states": [{"name": "A", "length": 1e999}]})",
       "c.json: states[0].length: number out of range (1e999)"},
      {controller, R"({"states": [{"name": "A", "length": 1e39}]})",
       "c.json: states[0].length: expected seconds >= 0, got 1e+39"},
      {controller,
       R"({"parameters": [{"name": "n", "kind": "int", "default": 9999999999}], "states": [{"name": "A", "length": 1}]})",
       "c.json: parameters[0].default: 9999999999 is out of range"},
      {controller,
       R"({"states": [{"name": "A", "length": 1, "events": [{"time": 0, "call": "Probe.SetValue", "arg": 5000000000}]}]})",
       "c.json: states[0].events[0].arg: 5000000000 is out of range"},
      {sound, R"({"duration": 1e999, "layers": [{"wave": "noise"}]})",
       "s.json: duration: number out of range (1e999)"},
      {sound, R"({"duration": 0.2, "layers": [{"wave": "sine", "freq": 1e300}]})",
       "s.json: layers[0].freq: 1e+300 is out of range (0 to 100000)"},
      {sound, R"({"duration": -1, "layers": [{"wave": "noise"}]})", "s.json: duration: -1 is out of range"},
      {sound, R"({"duration": 0.2, "layers": [{"wave": "sine", "freq": 440, "arpeggio": [0, 1e300]}]})",
       "s.json: layers[0].arpeggio[1]: 1e+300 is out of range (-48 to 48)"},
      {settings, R"({"volume": {"music": 1e999}})", "input.json: volume.music: number out of range (1e999)"},
      {settings, R"({"window": {"width": -640}})", "input.json: window.width: -640 is out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error = c.read(c.text);
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace rf

// Found by fuzzing the bindings: a key holding a line break split the message.
TEST(JsonReaderMessages, WhatAFileWroteStaysOnOneLine) {
  // The key starts with a real line break; the expected text has a backslash and an n in its
  // place.
  EXPECT_EQ(rf::jsonPath("buttons.Jump", "\neys"), "buttons.Jump.\\neys");
  // A tab has a short escape, while control characters without one are written as two hex digits.
  EXPECT_EQ(rf::inQuotes("a\tb\x01\x7f"), "'a\\tb\\x01\\x7f'");
  // In a raw string the backslash and n reach the JSON parser as they stand, and it decodes them
  // into a line break inside the key.
  rf::Bindings b = rf::Bindings::read(R"({"buttons": {"Jump": {"\neys": ["J"]}}})", "input.json");
  ASSERT_EQ(b.problems().size(), 1u);
  EXPECT_EQ(b.problems()[0],
            "input.json: buttons.Jump.\\neys: unknown key (the known ones are keys, mouse and gamepad)");
  b = rf::Bindings::read("{\"bu\\ntons\": 1}", "input.json");
  ASSERT_EQ(b.problems().size(), 1u);
  EXPECT_EQ(b.problems()[0].find('\n'), std::string::npos) << b.problems()[0];
  // A key written twice is quoted in its message as well (found by the fuzzer).
  b = rf::Bindings::read("{\"buttons\": {\"a\\nb\": {}, \"a\\nb\": {}}}", "input.json");
  // Without this check an empty list would let the loop below pass without testing anything.
  ASSERT_FALSE(b.problems().empty());
  for (const std::string& p : b.problems()) EXPECT_EQ(p.find('\n'), std::string::npos) << p;
}
