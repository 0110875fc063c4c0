// The desktop front end's own file work: the input settings it writes into
// the data folder on first start, and the window it remembers in them.

#include "platform/sdl/SdlFrontEnd.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string rftestRead(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SdlFrontEndFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/runfire-frontend-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
    fs::create_directories(dir / "data");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir;
};

TEST_F(SdlFrontEndFiles, MissingInputSettingsAreWrittenWithTheDefaults) {
  auto loaded = rf::SdlFrontEnd::loadInputSettings({}, dir / "data");
  EXPECT_TRUE(std::holds_alternative<rf::Bindings>(loaded));
  EXPECT_TRUE(fs::is_regular_file(dir / "data" / "input.json"));
}

// A dangling link in the data folder must not make the game write a file
// wherever the link points.
TEST_F(SdlFrontEndFiles, ALinkInTheDataFolderIsNeverWrittenThrough) {
  fs::create_symlink(dir / "elsewhere.json", dir / "data" / "input.json");
  auto loaded = rf::SdlFrontEnd::loadInputSettings({}, dir / "data");
  EXPECT_FALSE(fs::exists(dir / "elsewhere.json"));
  EXPECT_TRUE(fs::is_symlink(dir / "data" / "input.json"));
  (void)loaded;  // a missing file behind the link reads as a broken settings file or the defaults
}

// The window as the player left it goes into the settings file; the next
// start reads it, and the rest of the file (the player's keys) is kept.
TEST_F(SdlFrontEndFiles, TheWindowIsRememberedInTheSettingsFile) {
  const fs::path file = dir / "data" / "input.json";
  std::ofstream(file) << "// mine\n{ \"buttons\": { \"Jump\": { \"keys\": [\"K\"] } } }\n";
  std::string error;
  ASSERT_TRUE(rf::SdlFrontEnd::saveWindowPrefs(file, {true, 1600, 900}, error)) << error;
  auto loaded = rf::SdlFrontEnd::loadInputSettings(file, dir / "data");
  ASSERT_TRUE(std::holds_alternative<rf::Bindings>(loaded)) << std::get<std::string>(loaded);
  const rf::Bindings& b = std::get<rf::Bindings>(loaded);
  EXPECT_EQ(b.window(), (rf::Bindings::WindowPrefs{true, 1600, 900}));
  ASSERT_NE(b.findButton("Jump"), nullptr);
  EXPECT_EQ(b.findButton("Jump")->keys, std::vector<std::string>{"K"});
  EXPECT_EQ(rftestRead(file).rfind("// mine\n{", 0), 0u) << "the leading comment stays";
  EXPECT_FALSE(fs::exists(dir / "data" / "input.json.new"));
}

TEST_F(SdlFrontEndFiles, TheWindowIsNotWrittenIntoABrokenFileOrThroughALink) {
  const fs::path broken = dir / "data" / "broken.json";
  std::ofstream(broken) << "{ \"buttons\": ";
  std::string error;
  EXPECT_FALSE(rf::SdlFrontEnd::saveWindowPrefs(broken, {true, 1600, 900}, error));
  EXPECT_NE(error.find("broken.json: not a JSON object"), std::string::npos) << error;
  EXPECT_EQ(rftestRead(broken), "{ \"buttons\": ");

  std::ofstream(dir / "elsewhere.json") << "{}";
  fs::create_symlink(dir / "elsewhere.json", dir / "data" / "input.json");
  EXPECT_FALSE(rf::SdlFrontEnd::saveWindowPrefs(dir / "data" / "input.json", {true, 1600, 900}, error));
  EXPECT_EQ(rftestRead(dir / "elsewhere.json"), "{}");
  EXPECT_TRUE(fs::is_symlink(dir / "data" / "input.json"));
}

}  // namespace
