// The data check (--check-data) on a small asset folder that loads, then on
// the same folder with one broken file of each kind dropped in: every broken
// file must be caught by a line naming the file and the field.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Session.h"

namespace {

namespace fs = std::filesystem;

// Runs checkAllData on a private copy of the good fixture folder, made in the temporary directory
// before a test and removed after it. A test spoils the copy by dropping broken files in or
// writing one itself, so the fixtures in the source tree stay as they are. The check hands back
// its findings as one text with a line for each problem, and an empty text means it found none;
// the tests search that text for names and fields, or count its line ends.
const fs::path kData = fs::path(RUNFIRE_TEST_DATA) / "app" / "checkdata";

class CheckData : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep runs side by side out of each other's folder.
    root_ = fs::temp_directory_path() / ("runfire-checkdata-" + std::to_string(getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed leaves its folder behind, and the copy below does not overwrite files
    // that exist: it throws.
    fs::remove_all(root_);
    fs::copy(kData / "good", root_, fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(root_); }

  // Copies broken/FOLDER/FILE into the asset folder.
  void add(const std::string& file) {
    fs::path to = root_ / file;
    fs::create_directories(to.parent_path());
    // Without an overwrite option this throws when the target exists, so a broken file needs a
    // path that the good folder does not have.
    fs::copy_file(kData / "broken" / file, to);
  }

  fs::path root_;
};

TEST_F(CheckData, TheGoodFolderLoads) { EXPECT_EQ(rf::checkAllData(root_.string()), ""); }

struct BrokenFile {
  const char* name;
  // The report must name the first entry; a further one, such as LoopB.json, is not looked for.
  std::vector<const char*> files;  // under broken/, dropped into the asset folder
  const char* mustSay;             // the object path and field (or the fault) the line names
};

TEST_F(CheckData, EveryBrokenFileIsCaughtNamingFileAndField) {
  const BrokenFile cases[] = {
      {"controller, bad JSON", {"animations/BadJson.json"}, "BadJson.json:"},
      {"controller, unknown state", {"animations/UnknownState.json"}, "initial"},
      {"controller, negative length", {"animations/NegativeLength.json"}, "states[0].length"},
      {"controller, bad event", {"animations/BadEvent.json"}, "call"},
      {"picture, empty file", {"art/empty.txt"}, "empty.txt"},
      {"picture, undefined colour", {"art/undefined-colour.txt"}, "undefined-colour.txt:2"},
      {"sound, bad JSON", {"sound/bad-json.json"}, "bad-json.json:"},
      {"sound, overflowing number", {"sound/overflow.json"}, "overflow.json"},
      {"sound, negative length", {"sound/negative-length.json"}, "duration"},
      {"sound, unknown wave", {"sound/unknown-wave.json"}, "wave"},
      {"template, negative radius", {"templates/NegativeRadius.json"}, "radius: -5 is out of range"},
      {"template, size 1e39", {"templates/HugeSize.json"}, "size"},
      {"template, cycle", {"templates/LoopA.json", "templates/LoopB.json"}, "Loop"},
      {"scene, position 1e300", {"scenes/FarPosition.json"}, "Far: position"},
      {"scene, scale 1e38", {"scenes/HugeScale.json"}, "Big: scale: 1e+38 is out of range"},
      {"scene, sort order 2^31", {"scenes/SortOrder.json"}, "sortingOrder"},
      {"scene, name leaving its folder", {"scenes/ClimbingName.json"}, "instance"},
      {"scene, unknown picture", {"scenes/UnknownPicture.json"}, "picture"},
      {"level table, levels out of order", {"data/levels.json"}, "levels[1].level"},
      {"level table, missing for a display", {"scenes/Hud.json"}, "data/levels.json: no level table"},
  };
  for (const BrokenFile& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts afresh: the last one needs a folder without data/levels.json, which the
    // case before it dropped in.
    fs::remove_all(root_);
    fs::copy(kData / "good", root_, fs::copy_options::recursive);
    for (const char* f : c.files) add(f);
    std::string problems = rf::checkAllData(root_.string());
    EXPECT_NE(problems.find(fs::path(c.files[0]).filename().string()), std::string::npos) << problems;
    EXPECT_NE(problems.find(c.mustSay), std::string::npos) << problems;
    // Every line names a file of the folder.
    size_t from = 0;
    // The walk relies on a line end after the last problem too: from then equals the size and the
    // loop stops.
    while (from < problems.size()) {
      size_t nl = problems.find('\n', from);
      EXPECT_NE(problems.substr(from, nl - from).find(root_.string()), std::string::npos)
          << problems.substr(from, nl - from);
      from = nl + 1;
    }
  }
}

TEST_F(CheckData, ATemplateCycleIsReportedOnce) {
  add("templates/LoopA.json");
  add("templates/LoopB.json");
  std::string problems = rf::checkAllData(root_.string());
  // One line end is one problem, although the cycle runs through two files.
  EXPECT_EQ(std::count(problems.begin(), problems.end(), '\n'), 1) << problems;
}

TEST_F(CheckData, TheLevelTablesBossesMustBeAmongTheDisplaysTemplates) {
  add("scenes/Hud.json");  // a display with one dragon template
  fs::create_directories(root_ / "data");
  // The stream is a temporary that closes at the end of the statement, so the text is written out
  // before the check reads it.
  std::ofstream(root_ / "data" / "levels.json")
      << R"({"levels": [{"level": 2, "speed": 7}], "cycle": {"from": 3, "bosses": [{"dragon": 1, "at": 0}]}})";
  std::string problems = rf::checkAllData(root_.string());
  // The copy is beyond the one template; its place, template 0, is there.
  EXPECT_EQ(std::count(problems.begin(), problems.end(), '\n'), 1) << problems;
  EXPECT_NE(problems.find("levels.json: cycle.bosses[0].dragon: no template 1 in ControlarGUI.drag of"),
            std::string::npos)
      << problems;
  EXPECT_NE(problems.find("Hud.json (1 there"), std::string::npos) << problems;
}

TEST_F(CheckData, ABrokenBindingsFileIsCaughtNamingTheEntry) {
  // The first pair spells out its type because the list's element type cannot be deduced from bare
  // braces.
  for (auto [file, entry] :
       {std::pair{"input.json", "volume.music"}, {"bad-key.json", "buttons.Jump.keys[0]"}}) {
    // The asset folder is the good one here, so what is reported comes from the bindings file.
    std::string problems = rf::checkAllData(root_.string(), (kData / "broken" / "settings" / file).string());
    EXPECT_NE(problems.find(file), std::string::npos) << problems;
    EXPECT_NE(problems.find(entry), std::string::npos) << problems;
  }
  // A bindings file that does not exist counts as no problem.
  EXPECT_EQ(rf::checkAllData(root_.string(), (root_ / "no-such-input.json").string()), "");
}

}  // namespace
