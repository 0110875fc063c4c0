// The whole loop of the screens, played by the runfire program on the game's
// own data: the menu, a run, the death, the rewarded video, the game-over
// screen with its coins, the shop, and the next run.
//
// The runs are deterministic, so each check replays the same script up to
// its moment in a data folder of its own, and reads the --report there.
// Needs the screens wired into "Jogo" and "Menu" (ControlarGUI, Ads,
// GameOver, GuiController, SceneController); until they are, it is skipped.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "platform/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

std::string assets() {
  const char* env = std::getenv("RUNFIRE_ASSETS");
  return env ? env : RUNFIRE_SOURCE_ASSETS;
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class ProgressLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string jogo = slurp(fs::path(assets()) / "scenes/Jogo.json");
    const std::string menu = slurp(fs::path(assets()) / "scenes/Menu.json");
    for (const char* needed : {"\"ControlarGUI\"", "\"Ads\"", "\"GameOver\"", "\"GuiController\""})
      if (jogo.find(needed) == std::string::npos)
        GTEST_SKIP() << "scenes/Jogo.json has no " << needed << " yet";
    if (menu.find("\"GuiController\"") == std::string::npos)
      GTEST_SKIP() << "scenes/Menu.json has no GuiController yet";
    dir = fs::temp_directory_path() / ("runfire-loop-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // The report after `seconds` of the script, played in a data folder that
  // holds only `coins` coins (none: no save at all).
  nlohmann::json at(double seconds, const std::string& script, float coins = 0) {
    fs::path data = dir / ("data" + std::to_string(runs++));
    if (coins > 0) {
      rf::SettingsStore::Options o;
      o.dir = data;
      rf::SettingsStore purse(o);
      purse.setFloat("Coins", coins);
    }
    fs::path file = dir / "script.txt";
    std::ofstream(file) << script;
    std::ostringstream cmd;
    cmd << RUNFIRE_BINARY << " --headless --assets '" << assets() << "' --data-dir '" << data.string()
        << "' --script '" << file.string() << "' --seconds " << seconds << " --report >'"
        << (dir / "out").string() << "' 2>'" << (dir / "err").string() << "'";
    int status = std::system(cmd.str().c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << slurp(dir / "err");
    std::string out = slurp(dir / "out");
    return out.empty() ? nlohmann::json::object() : nlohmann::json::parse(out);
  }
  static float state(const nlohmann::json& j, const char* name) { return j["state"][name].get<float>(); }
  static float pref(const nlohmann::json& j, const char* key) {
    return j["prefs"].contains(key) ? j["prefs"][key].get<float>() : 0;
  }
  static bool dead(const nlohmann::json& j) { return j["flags"]["Dead"].get<bool>(); }

  fs::path dir;
  int runs = 0;
};

// Menu, a run, death, the video skipped, game over, the shop, a purchase of
// the runner's life, and the next run with that life.
const char* const kSkipped = R"(# the whole loop, the video skipped
0.5  click Canvas/Jogar
3    click Canvas/Iniciar
6    call Player PlayerController.DiminuirVida 100000
6.5  video Skipped
6.6  click Canvas/FimDeJogo/Video
10   click Canvas/GameOver/Loja
12.5 click Canvas/VidaCorredor/Comprar
13   click Canvas/Jogar
15.5 click Canvas/Iniciar
)";

TEST_F(ProgressLoopTest, SkippedVideoGameOverCoinsShopPurchaseAndTheNextRunUsesIt) {
  nlohmann::json death = at(6.3, kSkipped, 600);
  ASSERT_EQ(death["scene"], "Jogo");
  ASSERT_TRUE(dead(death));
  const float runCoins = state(death, "PlayerController.coins");
  const float distance = state(death, "ControlarGUI.time");
  EXPECT_GT(distance, 0);

  nlohmann::json over = at(9.8, kSkipped, 600);
  EXPECT_EQ(over["scene"], "Jogo");
  EXPECT_EQ(pref(over, "Coins"), 600 + runCoins);
  EXPECT_FLOAT_EQ(pref(over, "Recorde"), distance);
  EXPECT_EQ(state(over, "PlayerController.coins"), 0);

  nlohmann::json shop = at(12.9, kSkipped, 600);
  EXPECT_EQ(shop["scene"], "UpGrade");
  EXPECT_EQ(shop["prefs"]["playerNivel"], 1);
  EXPECT_EQ(pref(shop, "vidaPlayer"), 1500);
  EXPECT_EQ(pref(shop, "Coins"), 100 + runCoins);

  nlohmann::json next = at(17, kSkipped, 600);
  EXPECT_EQ(next["scene"], "Jogo");
  EXPECT_FALSE(dead(next));
  EXPECT_EQ(state(next, "PlayerController.Life"), 1500);
  EXPECT_GT(state(next, "PlayerController.SpeedGlobal"), 0);
}

// A fresh data folder: the video watched to the end revives the runner; the
// next death has no offer and goes straight to the game-over screen, whose
// shop button then works.
const char* const kFinished = R"(# the whole loop, the video watched
0.5  click Canvas/Jogar
3    click Canvas/Iniciar
6    call Player PlayerController.DiminuirVida 100000
6.5  video Finished
6.6  click Canvas/FimDeJogo/Video
9    call Player PlayerController.DiminuirVida 100000
9.2  click Canvas/FimDeJogo/Video
11.5 click Canvas/GameOver/Loja
)";

TEST_F(ProgressLoopTest, FinishedVideoRevivesOnceAndTheNextDeathGoesStraightToGameOver) {
  nlohmann::json death = at(6.3, kFinished);
  ASSERT_TRUE(dead(death));
  const float distance = state(death, "ControlarGUI.time");

  nlohmann::json revived = at(8.5, kFinished);
  EXPECT_EQ(revived["scene"], "Jogo");
  EXPECT_FALSE(dead(revived));
  EXPECT_EQ(state(revived, "PlayerController.lifeAcaba"), 1000);
  EXPECT_EQ(state(revived, "PlayerController.SpeedGlobal"), 6);
  EXPECT_GT(state(revived, "ControlarGUI.time"), distance);

  nlohmann::json again = at(9.3, kFinished);
  ASSERT_TRUE(dead(again));
  const float runCoins = state(again, "PlayerController.coins");

  // Within the five seconds a second end-of-run panel would have taken, the
  // coins are settled and the shop is reached from the game-over screen.
  nlohmann::json shop = at(13.5, kFinished);
  EXPECT_EQ(shop["scene"], "UpGrade");
  EXPECT_EQ(pref(shop, "Coins"), runCoins);
  EXPECT_GT(pref(shop, "Recorde"), distance);
}

}  // namespace
