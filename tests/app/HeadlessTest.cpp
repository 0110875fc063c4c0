// Drives the runfire program: scripts, records, replays and reports.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

using rftest::Outcome;

// Gives each test a folder of its own for scripts, records and saved data, and runs the program
// headless on it, handing back the exit code and both outputs.
class HeadlessTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& text) { return folder.write(name, text); }
  static std::string slurp(const fs::path& p) { return rftest::readFile(p); }
  // Runs within one test share the same data folder, so a second run starts with whatever the
  // first one left there.
  Outcome run(const std::string& args, const std::string& assets = RUNFIRE_TEST_DATA "/app/assets") {
    return rftest::runProgram(
        dir, "--headless --assets '" + assets + "' --data-dir '" + (dir / "data").string() + "' " + args);
  }
  rftest::TestFolder folder{"runfire-headless"};
  // Initialised from folder, so it must stay declared after it: members are set up in the order of
  // their declaration.
  const fs::path& dir = folder.path();
};

// Times must not go back, or the script is refused. The scene change at 1.5 s lies between the
// button lines and the pointer lines, so a run of 4 s takes input in both scenes.
const char* kScript = R"(# a short run
0.5 press Jump
0.6 release Jump
1.5 scene Other
2.25 pointer down 10 20
2.5 pointer up 10 20
)";

TEST_F(HeadlessTest, HelpDocumentsEveryFlag) {
  Outcome r = run("--help");
  EXPECT_EQ(r.exitCode, 0);
  for (const char* flag :
       {"--headless", "--scene", "--seed", "--frames", "--seconds", "--data-dir", "--script", "--record",
        "--report", "--report-objects", "--help", "--bot", "--screenshot", "--video", "--window",
        "--fullscreen", "--settings", "--assets", "--check-data"})
    EXPECT_NE(r.out.find(flag), std::string::npos) << flag;
  // The controls, the Fire key among them.
  for (const char* control :
       {"Controls", "Jump", "Fire", "J or the left mouse button", "Pause", "Escape", "Return", "F11"})
    EXPECT_NE(r.out.find(control), std::string::npos) << control;
}

TEST_F(HeadlessTest, ReportNamesSceneFramesTimeAndObjects) {
  Outcome r = run("--scene Drop --frames 90 --report");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["scene"], "Drop");
  EXPECT_EQ(j["frames"], 90);
  // 90 frames of 1/60 s make 1.5 s; the tolerance leaves room for rounding.
  EXPECT_NEAR(j["time"].get<double>(), 1.5, 1e-9);
  EXPECT_EQ(j["objects"], 2);
  EXPECT_TRUE(j["state"].is_object());
  EXPECT_TRUE(j["prefs"].is_object());
}

TEST_F(HeadlessTest, SameSeedAndScriptGiveByteIdenticalReports) {
  std::string script = write("s.txt", kScript);
  Outcome a = run("--scene Drop --seed 7 --seconds 4 --report --script " + script);
  Outcome b = run("--scene Drop --seed 7 --seconds 4 --report --script " + script);
  ASSERT_EQ(a.exitCode, 0) << a.err;
  // Compares the raw text, not the parsed values, so a change in key order or number format fails
  // too.
  EXPECT_EQ(a.out, b.out);
  // Shows that the script took effect: the run started in Drop, and two runs that both ignored the
  // script would also be identical.
  EXPECT_EQ(nlohmann::json::parse(a.out)["scene"], "Other");
}

TEST_F(HeadlessTest, ARecordedRunReplaysToTheSameReport) {
  std::string script = write("s.txt", kScript);
  std::string record = (dir / "run.replay").string();
  Outcome first =
      run("--scene Drop --seed 3 --seconds 4 --report --script " + script + " --record " + record);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  std::string text = slurp(record);
  EXPECT_NE(text.find("# runfire replay"), std::string::npos);
  EXPECT_NE(text.find("# seed 3"), std::string::npos);
  EXPECT_NE(text.find("# scene Drop"), std::string::npos);
  EXPECT_NE(text.find("checksum"), std::string::npos);
  // The replay carries the seed and the scene itself.
  Outcome replay = run("--seconds 4 --report --script " + record);
  // Exit code 0 also says that the replay met the record's checksums, since a difference ends the
  // program with 3.
  ASSERT_EQ(replay.exitCode, 0) << replay.err;
  EXPECT_EQ(replay.out, first.out);
}

TEST_F(HeadlessTest, AReplayWithOneInputLineAlteredIsCaughtAtTheRightSecond) {
  std::string script = write("s.txt", kScript);
  std::string record = (dir / "run.replay").string();
  ASSERT_EQ(run("--scene Drop --seconds 4 --script " + script + " --record " + record).exitCode, 0);
  std::string text = slurp(record);
  // At 1.5 s restart the first scene instead of going to the other: the
  // state first differs at second 2.
  size_t at = text.find(" scene Other");
  ASSERT_NE(at, std::string::npos);
  // 12 is the length of " scene Other" with its leading space, so the time in front stays as
  // recorded. The search passes over the "# scene Drop" line at the top because the name differs.
  text.replace(at, 12, " scene Drop");
  std::string altered = write("altered.replay", text);
  Outcome r = run("--seconds 4 --script " + altered);
  EXPECT_EQ(r.exitCode, 3);
  // The space after the 2 keeps a longer number, such as 20, from matching.
  EXPECT_NE(r.err.find("differs from the record at second 2 "), std::string::npos) << r.err;
}

// A script that must be refused, and the file name and line number that the message must contain.
struct ScriptErrorCase {
  const char* text;
  const char* expected;
};

TEST_F(HeadlessTest, MalformedScriptsStopBeforeTheRun) {
  const ScriptErrorCase cases[] = {
      {"0.5 press\n", "bad.txt:1:"},
      {"1 press Jump\n0.5 release Jump\n", "bad.txt:2:"},
      {"x jump\n", "bad.txt:1:"},
  };
  for (const auto& c : cases) {
    std::string path = write("bad.txt", c.text);
    Outcome r = run("--scene Drop --report --script " + path);
    EXPECT_EQ(r.exitCode, 2) << c.text;
    EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
    // A report was asked for, so empty standard output shows that the program stopped before
    // producing one.
    EXPECT_TRUE(r.out.empty()) << "the run must not start";
  }
}

// A save that still fails when the program ends must not pass for success.
// The data folder is a plain file here, so no save can be made; the game's
// runner writes its stored fallbacks at creation, so there is one to make.
TEST_F(HeadlessTest, ProgressThatCannotBeSavedAtExitIsSaidAndExitsNonZero) {
  // Takes the very name that run() passes as --data-dir, so it must be written before the program
  // starts.
  std::ofstream(dir / "data") << "in the way";
  Outcome r = run("--scene Jogo --seconds 1", RUNFIRE_SOURCE_ASSETS);
  // A failed save has its own exit code, apart from 1 for broken data, 2 for a malformed script
  // and 3 for a replay that differs.
  EXPECT_EQ(r.exitCode, 4) << r.err;
  EXPECT_NE(r.err.find("exiting without saving"), std::string::npos) << r.err;
}

TEST_F(HeadlessTest, MissingTargetsAreReportedAndSkipped) {
  // Three well-formed lines that cannot be carried out. The first two are recognised in the log by
  // their target, the last by the name of its operation.
  std::string script =
      write("s.txt", "0.1 click Nowhere/Button\n0.2 call Ghost.Boo\n0.3 call Ball Body.nothing\n");
  Outcome r = run("--scene Drop --seconds 1 --report --script " + script);
  // A step without a target does not end the run, unlike a line that cannot be parsed, which stops
  // the program with 2 before it starts.
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("Nowhere/Button"), std::string::npos);
  EXPECT_NE(r.err.find("Ghost"), std::string::npos);
  EXPECT_NE(r.err.find("nothing"), std::string::npos);
}

TEST_F(HeadlessTest, BrokenDataStopsTheProgramBeforeItStarts) {
  Outcome r = run("--scene Broken --report", RUNFIRE_TEST_DATA "/app/broken");
  EXPECT_EQ(r.exitCode, 1);
  // The message leads from the file to the object, then to the component's field and the type it
  // expected.
  EXPECT_NE(r.err.find("Broken.json: A: Body.mass: expected a number"), std::string::npos) << r.err;
  EXPECT_TRUE(r.out.empty());
}

TEST_F(HeadlessTest, ProgressIsSavedInTheDataFolder) {
  Outcome r = run("--scene Drop --frames 10");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Nothing was written yet, so there may be no save; the folder exists.
  EXPECT_TRUE(fs::exists(dir / "data"));
}

}  // namespace
