// The desktop front end's own file work: the input settings it writes into
// the data folder on first start.

#include "platform/sdl/SdlFrontEnd.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <variant>

namespace fs = std::filesystem;

namespace {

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

}  // namespace
