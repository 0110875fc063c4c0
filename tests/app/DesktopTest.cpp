// The runfire program's desktop start: screenshots on SDL's offscreen
// driver, replays in the window, a broken input settings file, and a machine
// without a display.

#ifdef RUNFIRE_HAVE_SDL

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "platform/Bindings.h"
#include "platform/sdl/SdlTestSupport.h"
#include "support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using rftest::Rgb;

const std::string kBinary = RUNFIRE_BINARY;
const std::string kAssets = std::string(RUNFIRE_TEST_DATA) + "/sdl";

class DesktopProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    rftest::startSdl();
    dir_ =
        fs::temp_directory_path() /
        ("runfire-desktop-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
         "-" + std::to_string(getpid()));  // checkouts side by side run the same tests at once
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the program with an environment prefix (for env) and arguments;
  // returns its exit code and keeps what it wrote on stderr.
  int run(const std::string& environment, const std::string& args) {
    std::string err = (dir_ / "stderr.txt").string(), out = (dir_ / "stdout.txt").string();
    std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + environment + " '" + kBinary +
                      "' --data-dir '" + (dir_ / "data").string() + "' " + args + " >'" + out + "' 2>'" +
                      err + "'";
    int status = std::system(cmd.c_str());
    stderr_ = rftest::readFile(err);
    stdout_ = rftest::readFile(out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The video drivers that SDL loads keep some memory until the process
  // ends, which the sanitizer build would report as leaks of the program.
  int runOffscreen(const std::string& args) {
    return run("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0", args);
  }

  // A PNG's pixel at x from the left, y from the bottom.
  struct Png {
    SDL_Surface* s = nullptr;
    explicit Png(const fs::path& p) {
      if (SDL_Surface* raw = IMG_Load(p.c_str())) {
        s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(raw);
      }
    }
    ~Png() {
      if (s) SDL_FreeSurface(s);
    }
    Rgb at(int x, int yUp) const {
      auto* row = static_cast<const uint8_t*>(s->pixels) + (s->h - 1 - yUp) * s->pitch;
      uint32_t v = reinterpret_cast<const uint32_t*>(row)[x];
      return {static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255), static_cast<int>(v & 255)};
    }
  };

  fs::path dir_;
  std::string stderr_, stdout_;
};

constexpr Rgb kBlack{0, 0, 0}, kClear{32, 64, 128};

TEST_F(DesktopProgram, ScreenshotIsTheWindowsPicture) {
  fs::path shot = dir_ / "shot.png";
  ASSERT_EQ(
      runOffscreen("--assets '" + kAssets +
                   "' --scene DisplayTest --window 640x360 --frames 3 --screenshot '" + shot.string() + "'"),
      0)
      << stderr_;
  Png png(shot);
  ASSERT_NE(png.s, nullptr) << IMG_GetError();
  EXPECT_EQ(png.s->w, 640);
  EXPECT_EQ(png.s->h, 360);
  // The camera draws into the middle 80 %: 64 pixels of black left and right, 36 above and below.
  for (auto [x, y] : {std::pair{5, 5}, {63, 180}, {576, 180}, {320, 35}, {320, 324}, {639, 359}})
    EXPECT_EQ(png.at(x, y), kBlack) << x << ", " << y;
  for (auto [x, y] : {std::pair{64, 180}, {575, 180}, {320, 36}, {100, 323}})
    EXPECT_EQ(png.at(x, y), kClear) << x << ", " << y;
  // The picture from the fixture's art folder, 4 units square in a view 10 units high.
  EXPECT_EQ(png.at(291, 209), (Rgb{255, 0, 0}));
  EXPECT_EQ(png.at(349, 209), (Rgb{0, 255, 0}));
  EXPECT_EQ(png.at(291, 151), (Rgb{0, 0, 255}));
  EXPECT_EQ(png.at(349, 151), (Rgb{255, 255, 0}));
  EXPECT_EQ(png.at(275, 52), (Rgb{32, 128, 64})) << "the button";
  int label = 0;  // the label is a child of the button: it paints over it
  for (int x = 270; x < 370; ++x) label += png.at(x, 62) == Rgb{255, 255, 255};
  EXPECT_GT(label, 10) << "the button's label";
  EXPECT_EQ(png.at(400, 305), kBlack) << "the empty progress bar";

  // The input settings were missing from the data folder: the defaults were written there.
  auto written = rf::Bindings::loadFile(dir_ / "data" / "input.json");
  ASSERT_TRUE(std::holds_alternative<rf::Bindings>(written));
  EXPECT_EQ(std::get<rf::Bindings>(written), rf::Bindings::defaults());
}

TEST_F(DesktopProgram, ScreenshotFollowsTheScript) {
  fs::path script = dir_ / "fill.txt", shot = dir_ / "shot.png";
  std::ofstream(script) << "0.1 call Canvas/Progress Slider.setValue 100\n";
  ASSERT_EQ(runOffscreen("--assets '" + kAssets + "' --scene DisplayTest --window 640x360 --script '" +
                         script.string() + "' --screenshot '" + shot.string() + "'"),
            0)
      << stderr_;
  Png png(shot);
  ASSERT_NE(png.s, nullptr) << IMG_GetError();
  EXPECT_EQ(png.at(400, 305), (Rgb{255, 255, 255})) << "the progress bar, filled by the script";
}

// The window runs the same loop as the headless program: a replay written
// headless plays back in the window on fixed frames and meets every checksum
// of its record, and a record that differs stops the window as it stops
// the headless program.
TEST_F(DesktopProgram, AReplayInTheWindowMeetsTheChecksumsOfItsRecord) {
  fs::path script = dir_ / "fill.txt", record = dir_ / "run.replay";
  std::ofstream(script) << "0.1 call Canvas/Progress Slider.setValue 100\n0.2 pointer down 100 100\n";
  std::string assets = "--assets '" + kAssets + "' ";
  ASSERT_EQ(run("", "--headless " + assets + "--scene DisplayTest --seconds 1.5 --script '" +
                        script.string() + "' --record '" + record.string() + "'"),
            0)
      << stderr_;
  std::string recorded = rftest::readFile(record);
  size_t at = recorded.find("checksum ");
  ASSERT_NE(at, std::string::npos) << recorded;

  EXPECT_EQ(runOffscreen(assets + "--window 320x180 --seconds 1.5 --script '" + record.string() + "'"), 0)
      << stderr_;
  EXPECT_EQ(stderr_.find("differs"), std::string::npos) << stderr_;

  recorded[at + 9] = recorded[at + 9] == '0' ? '1' : '0';  // the first checksum, at second 1
  fs::path wrong = dir_ / "wrong.replay";
  std::ofstream(wrong) << recorded;
  EXPECT_EQ(runOffscreen(assets + "--window 320x180 --seconds 1.5 --script '" + wrong.string() + "'"), 3);
  EXPECT_NE(stderr_.find("the run differs from the record at second 1"), std::string::npos) << stderr_;
}

TEST_F(DesktopProgram, AnUnknownKeyNameIsLoggedAndTheGameStarts) {
  fs::path settings = dir_ / "keys.json", shot = dir_ / "shot.png";
  std::ofstream(settings) << R"({"buttons": {"Jump": {"keys": ["Spcae"]}}})";
  EXPECT_EQ(runOffscreen("--assets '" + kAssets + "' --scene DisplayTest --settings '" + settings.string() +
                         "' --frames 1 --screenshot '" + shot.string() + "'"),
            0)
      << stderr_;
  EXPECT_NE(stderr_.find(settings.string() + ": "), std::string::npos) << stderr_;
  EXPECT_NE(stderr_.find("'Spcae'"), std::string::npos) << stderr_;
  EXPECT_TRUE(fs::exists(shot));
}

// Anything else wrong in the settings is one line of the log, naming the file
// and the field; the game starts with that field at its default.
TEST_F(DesktopProgram, AWrongSettingsEntryIsLoggedAndTheGameStarts) {
  fs::path input = dir_ / "data" / "input.json", shot = dir_ / "shot.png";
  fs::create_directories(input.parent_path());
  std::ofstream(input) << R"({"volume": {"music": 1e999}})";
  ASSERT_EQ(runOffscreen("--assets '" + kAssets + "' --scene DisplayTest --window 640x360 --frames 1" +
                         " --screenshot '" + shot.string() + "'"),
            0)
      << stderr_;
  EXPECT_TRUE(fs::exists(shot));
  EXPECT_NE(stderr_.find(input.string() + ": volume.music: number out of range (1e999)"), std::string::npos)
      << stderr_;
  EXPECT_EQ(std::count(stderr_.begin(), stderr_.end(), '\n'), 1) << stderr_;
}

// --bot in the window plays the game as it does headless: a demo.
TEST_F(DesktopProgram, TheBotPlaysInTheWindow) {
  ASSERT_EQ(runOffscreen("--assets '" RUNFIRE_SOURCE_ASSETS
                         "' --scene Jogo --bot --window 320x180 --seconds 3 --report"),
            0)
      << stderr_;
  nlohmann::json j = nlohmann::json::parse(stdout_);
  EXPECT_GT(j["state"]["ControlarGUI.time"].get<float>(), 0) << "the bot started the run";
}

// The settings screen's changes land in input.json at once, and the next start reads them.
TEST_F(DesktopProgram, TheSettingsScreenWritesTheVolumesIntoTheSettingsFile) {
  fs::path script = dir_ / "settings.txt";
  std::ofstream(script) << "0.3 click Canvas/Ajustar\n0.5 click Canvas/Configuracoes/Musica/Menos\n";
  ASSERT_EQ(runOffscreen("--assets '" RUNFIRE_SOURCE_ASSETS "' --scene Menu --window 320x180 --screenshot '" +
                         (dir_ / "s.png").string() + "' --frames 40 --script '" + script.string() + "'"),
            0)
      << stderr_;
  auto read = rf::Bindings::parse(rftest::readFile(dir_ / "data" / "input.json"), "input.json");
  ASSERT_TRUE(std::holds_alternative<rf::Bindings>(read)) << std::get<std::string>(read);
  EXPECT_FLOAT_EQ(std::get<rf::Bindings>(read).musicVolume(), 0.7f);
  EXPECT_FLOAT_EQ(std::get<rf::Bindings>(read).effectsVolume(), 1.0f);
}

// The settings' fullscreen turns a 16:9 window into the offscreen driver's
// 4:3 display: the picture is fitted again at once, with bars above and below,
// not stretched over the whole screen as the fit made at start would leave it.
TEST_F(DesktopProgram, ThePictureIsFittedAgainWhenTheWindowChangesSize) {
  fs::path shot = dir_ / "shot.png";
  fs::path script = dir_ / "s.txt";
  std::ofstream(script) << "0.2 click Canvas/Ajustar\n0.4 click Canvas/Configuracoes/TelaCheia\n"
                           "0.6 click Canvas/Configuracoes/Voltar\n";
  ASSERT_EQ(runOffscreen("--assets '" RUNFIRE_SOURCE_ASSETS "' --scene Menu --window 640x360 --script '" +
                         script.string() + "' --screenshot '" + shot.string() + "'"),
            0)
      << stderr_;
  Png png(shot);
  ASSERT_NE(png.s, nullptr) << IMG_GetError();
  ASSERT_EQ(png.s->w, 1024) << "the offscreen display's size";
  ASSERT_EQ(png.s->h, 768);
  // 1024 × 576 of picture in the middle, 96 rows of black above and below.
  for (int x : {0, 300, 700, 1023}) {
    EXPECT_EQ(png.at(x, 10), kBlack) << x;
    EXPECT_EQ(png.at(x, 757), kBlack) << x;
    EXPECT_NE(png.at(x, 400), kBlack) << x;
  }
}

TEST_F(DesktopProgram, WithoutADisplayItRunsHeadless) {
  EXPECT_EQ(run("", "--assets '" + kAssets + "' --scene DisplayTest --frames 2"), 0) << stderr_;
  EXPECT_EQ(
      stderr_,
      "runfire: no display found; running the headless program (no picture, no sound, for the length "
      "asked); for a window run it from a desktop session or under a virtual display (xvfb-run runfire)\n");
}

}  // namespace

#endif  // RUNFIRE_HAVE_SDL
