// Whole-game tests of the screens: the pause key and the pause panel from the
// keyboard, the menu's Quit, and the loader's way back to the menu.

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "support/ProgramRun.h"

namespace {

class ScreensTest : public ::testing::Test {
 protected:
  // A headless run with a script; the report, or an empty object on failure.
  nlohmann::json report(const std::string& args, const std::string& script) {
    const std::string data = (folder.path() / ("data" + std::to_string(runs++))).string();
    last = rftest::runProgram(folder.path(), "--assets '" RUNFIRE_SOURCE_ASSETS "' --data-dir '" + data +
                                                 "' --headless --report " + args + " --script " +
                                                 folder.write("s" + std::to_string(runs) + ".txt", script));
    EXPECT_EQ(last.exitCode, 0) << last.err;
    if (last.exitCode != 0) return nlohmann::json::object();
    return nlohmann::json::parse(last.out);
  }

  rftest::TestFolder folder{"runfire-screens"};
  rftest::Outcome last;
  int runs = 0;
};

const char* kStartAndPause =
    "0.5 click Canvas/Iniciar\n"
    "1 press Pause\n"
    "1.1 release Pause\n";

TEST_F(ScreensTest, ThePauseKeyPausesAndASecondPressResumes) {
  nlohmann::json paused = report("--scene Jogo --seconds 2", kStartAndPause);
  EXPECT_EQ(paused["timeScale"], 0);
  nlohmann::json resumed = report("--scene Jogo --seconds 3", std::string(kStartAndPause) +
                                                                  "2 press Pause\n"
                                                                  "2.1 release Pause\n");
  EXPECT_EQ(resumed["timeScale"], 1);
  EXPECT_GT(resumed["state"]["ControlarGUI.time"].get<float>(),
            paused["state"]["ControlarGUI.time"].get<float>());
}

TEST_F(ScreensTest, ThePausePanelWorksFromTheKeyboard) {
  // The first arrow press picks RESUME, the panel's top button; Return presses it.
  nlohmann::json j = report("--scene Jogo --seconds 3", std::string(kStartAndPause) +
                                                            "1.5 press MenuDown\n"
                                                            "1.6 release MenuDown\n"
                                                            "2 press Submit\n"
                                                            "2.1 release Submit\n");
  EXPECT_EQ(j["timeScale"], 1);
}

TEST_F(ScreensTest, EscapeInTheMenuAsksAndQuitEndsTheProgram) {
  // Escape twice takes the question back: the run goes its full length.
  nlohmann::json stayed =
      report("--scene Menu --seconds 3",
             "0.5 press Pause\n0.6 release Pause\n1 press Pause\n1.1 release Pause\n"
             "1.5 press MenuDown\n1.6 release MenuDown\n2 press Submit\n2.1 release Submit\n");
  EXPECT_EQ(stayed["frames"], 180);
  EXPECT_EQ(stayed["scene"], "Menu");
  // Escape, then the question's first button (QUIT) from the keyboard.
  nlohmann::json quit =
      report("--scene Menu --seconds 3",
             "0.5 press Pause\n0.6 release Pause\n"
             "1 press MenuDown\n1.1 release MenuDown\n1.5 press Submit\n1.6 release Submit\n");
  EXPECT_LT(quit["frames"].get<int>(), 100);
  EXPECT_GT(quit["frames"].get<int>(), 85);
  // The Quit button asks first.
  nlohmann::json clicked =
      report("--scene Menu --seconds 2", "0.5 click Canvas/Quit\n1 click Canvas/Sair/Sim\n");
  EXPECT_EQ(clicked["frames"], 61);
}

TEST_F(ScreensTest, TheMenusButtonsWorkFromTheKeyboard) {
  // The first arrow picks QUIT (top right); down to TUTORIAL, up to PLAY, and Return plays.
  nlohmann::json j =
      report("--scene Menu --seconds 4",
             "0.5 press MenuDown\n0.6 release MenuDown\n0.8 press MenuDown\n0.9 release MenuDown\n"
             "1.1 press MenuUp\n1.2 release MenuUp\n1.5 press Submit\n1.6 release Submit\n");
  EXPECT_EQ(j["scene"], "Jogo");
  // The Jump key still starts a run at once.
  nlohmann::json jumped = report("--scene Menu --seconds 3", "0.5 press Jump\n0.6 release Jump\n");
  EXPECT_EQ(jumped["scene"], "Jogo");
}

TEST_F(ScreensTest, TheSettingsScreenChangesTheVolumesAndFullscreen) {
  nlohmann::json j = report("--scene Menu --seconds 2",
                            "0.5 click Canvas/Ajustar\n"
                            "0.7 click Canvas/Configuracoes/Musica/Menos\n"
                            "0.8 click Canvas/Configuracoes/Musica/Menos\n"
                            "0.9 click Canvas/Configuracoes/Efeitos/Menos\n"
                            "1 click Canvas/Configuracoes/TelaCheia\n"
                            "1.2 click Canvas/Configuracoes/Voltar\n");
  EXPECT_FLOAT_EQ(j["playerPrefs"]["music"].get<float>(), 0.6f);
  EXPECT_FLOAT_EQ(j["playerPrefs"]["effects"].get<float>(), 0.9f);
  EXPECT_TRUE(j["playerPrefs"]["fullscreen"].get<bool>());
  EXPECT_EQ(j["scene"], "Menu");
}

// Jump gets K on the settings screen: S (Drop's) is refused first, and the
// key pressed is the answer, not a jump that starts a run. The file keeps it
// and the next start reads it: K starts a run from the menu, Space does not.
TEST_F(ScreensTest, AKeyRemappedOnTheSettingsScreenIsKeptInTheFileAndReadAtStart) {
  const std::string settings =
      folder.write("input.json", "// the player's\n{ \"volume\": { \"music\": 0.5 } }\n");
  nlohmann::json j = report("--scene Menu --seconds 2 --settings '" + settings + "'",
                            "0.5 click Canvas/Ajustar\n"
                            "0.7 click Canvas/Configuracoes/Pulo/Mudar\n"
                            "0.8 key S\n"
                            "0.9 key Space\n"  // Jump's own key: accepted, and no run starts
                            "1.0 click Canvas/Configuracoes/Pulo/Mudar\n"
                            "1.1 key K\n"
                            "1.3 click Canvas/Configuracoes/Tiro/Mudar\n"
                            "1.4 key Escape\n");  // cancels, and neither closes the screen nor asks to quit
  EXPECT_EQ(j["scene"], "Menu");
  nlohmann::json file = nlohmann::json::parse(rftest::readFile(settings), nullptr, false, true);
  ASSERT_FALSE(file.is_discarded());
  EXPECT_EQ(file["buttons"]["Jump"]["keys"], nlohmann::json({"K"}));
  EXPECT_EQ(file["buttons"]["Jump"]["gamepad"], nlohmann::json({"a", "dpup", "lefty-"}));
  EXPECT_FALSE(file["buttons"].contains("Fire"));
  EXPECT_FLOAT_EQ(file["volume"]["music"].get<float>(), 0.5f) << "the rest of the file is kept";
  EXPECT_TRUE(rftest::readFile(settings).starts_with("// the player's\n"));

  nlohmann::json open = report("--scene Menu --seconds 2 --report-objects --settings '" + settings + "'",
                               "0.5 click Canvas/Ajustar\n1 key Escape\n");
  bool shown = false;
  for (const auto& o : open["objectList"])
    if (o["name"] == "Configuracoes") shown = o["active"];
  EXPECT_FALSE(shown) << "Escape closes the screen when it is not asking";
  EXPECT_EQ(open["frames"], 120) << "and does not ask to quit";

  EXPECT_EQ(report("--scene Menu --seconds 3 --settings '" + settings + "'", "0.5 key Space\n")["scene"],
            "Menu");
  EXPECT_EQ(report("--scene Menu --seconds 3 --settings '" + settings + "'", "0.5 key K\n")["scene"], "Jogo");
}

// The pause panel's SETTINGS opens the screen over it; Escape comes back to
// the panel and the run stays paused; RESUME then runs it.
TEST_F(ScreensTest, TheSettingsScreenOpensFromThePausePanelAndComesBackToIt) {
  const std::string toSettings = std::string(kStartAndPause) +
                                 "1.3 click Canvas/Pausa/Ajustes\n"
                                 "1.5 click Canvas/Configuracoes/Musica/Menos\n"
                                 "1.7 key Escape\n";
  nlohmann::json back = report("--scene Jogo --seconds 3 --report-objects", toSettings);
  EXPECT_EQ(back["timeScale"], 0);
  EXPECT_FLOAT_EQ(back["playerPrefs"]["music"].get<float>(), 0.7f);
  std::map<std::string, bool> active;
  for (const auto& o : back["objectList"]) active[o["name"]] = o["active"];
  EXPECT_FALSE(active["Configuracoes"]);
  EXPECT_TRUE(active["Pausa"]);
  EXPECT_TRUE(active["PauseBotao"]);
  nlohmann::json resumed =
      report("--scene Jogo --seconds 3", toSettings + "2 click Canvas/Pausa/Continuar\n");
  EXPECT_EQ(resumed["timeScale"], 1);
}

// The tutorial from the keyboard: it opens on its first page, Right turns
// forward (twice: the shooting page), Left back, Escape closes it without
// asking to quit; from the pause panel it comes back to the paused panel.
TEST_F(ScreensTest, TheTutorialTurnsAndClosesFromTheKeyboard) {
  auto activePages = [](const nlohmann::json& j) {
    std::string s;
    for (const auto& o : j["objectList"]) {
      const std::string path = o["path"];
      if (path.starts_with("Canvas/Tutorial/Coisas/") && path.find('/', 23) == std::string::npos &&
          o["activeInHierarchy"] && o["name"] != "Anterior" && o["name"] != "Proxima" &&
          o["name"] != "Fechar" && o["name"] != "Numero" && o["name"] != "Ajuda")
        s += o["name"].get<std::string>();
    }
    return s;
  };
  const std::string open =
      "0.5 click Canvas/Ajuda\n0.7 key Right\n0.9 key Right\n1.1 key Left\n1.3 key Right\n";
  nlohmann::json turned = report("--scene Menu --seconds 2 --report-objects", open);
  EXPECT_EQ(activePages(turned), "Tiro");
  nlohmann::json closed = report("--scene Menu --seconds 3 --report-objects", open + "1.5 key Escape\n");
  EXPECT_EQ(activePages(closed), "");
  EXPECT_EQ(closed["frames"], 180) << "Escape closed the tutorial and did not ask to quit";

  nlohmann::json paused =
      report("--scene Jogo --seconds 3 --report-objects",
             std::string(kStartAndPause) +
                 "1.3 click Canvas/Pausa/Ajuda\n1.5 press MenuRight\n1.6 release MenuRight\n");
  EXPECT_EQ(activePages(paused), "Descer") << "the pad's d-pad turns the page too";
  nlohmann::json back =
      report("--scene Jogo --seconds 3 --report-objects",
             std::string(kStartAndPause) + "1.3 click Canvas/Pausa/Ajuda\n1.5 key Escape\n");
  EXPECT_EQ(back["timeScale"], 0);
  bool panel = false;
  for (const auto& o : back["objectList"])
    if (o["path"] == "Canvas/Pausa") panel = o["active"];
  EXPECT_TRUE(panel) << "back on the paused panel";
}

// Music in every scene, ducked while the run is paused; a click for every
// button press, the PLAY button's included.
TEST_F(ScreensTest, EverySceneHasMusicThePauseDucksItAndButtonsClick) {
  auto played = [](const nlohmann::json& j, const char* clip) { return j["sound"]["played"].value(clip, 0); };
  nlohmann::json menu = report("--scene Menu --seconds 1", "0.5 click Canvas/Ajustar\n");
  EXPECT_EQ(played(menu, "music-menu"), 1);
  EXPECT_EQ(played(menu, "click"), 1);
  nlohmann::json shop = report("--scene UpGrade --seconds 1", "0.5 click Canvas/Menu\n");
  EXPECT_EQ(played(shop, "music-menu"), 1);
  EXPECT_EQ(played(shop, "click"), 1) << "one click, not the old press sound as well";
  nlohmann::json play = report("--scene Menu --seconds 3", "0.5 click Canvas/Jogar\n");
  EXPECT_EQ(play["scene"], "Jogo");
  EXPECT_EQ(played(play, "click"), 1);
  EXPECT_EQ(played(play, "music-normal"), 1);

  nlohmann::json paused = report("--scene Jogo --seconds 2", kStartAndPause);
  EXPECT_TRUE(paused["sound"]["musicDucked"].get<bool>());
  nlohmann::json resumed = report("--scene Jogo --seconds 3", std::string(kStartAndPause) +
                                                                  "2 press Pause\n2.1 release Pause\n"
                                                                  "2.5 press Fire\n2.6 release Fire\n");
  EXPECT_FALSE(resumed["sound"]["musicDucked"].get<bool>());
  EXPECT_EQ(played(resumed, "click"), 3) << "start, pause, resume; the fire button is silent";
}

TEST_F(ScreensTest, AMissingSceneLeadsBackToTheMenuWithOneLine) {
  nlohmann::json j =
      report("--scene Jogo --seconds 5", "0.5 call GuiController GuiController.GoToScene Nenhuma\n");
  EXPECT_EQ(j["scene"], "Menu");
  EXPECT_NE(last.err.find("Nenhuma.json: no such scene file; going back to the menu"), std::string::npos)
      << last.err;
}

// --report-objects: what is where, and how many copies of each template.
TEST_F(ScreensTest, TheObjectReportSaysWhatIsWhere) {
  nlohmann::json j = report("--scene Jogo --seconds 4 --report-objects", "0.5 click Canvas/Iniciar\n");
  ASSERT_TRUE(j["objectList"].is_array());
  const nlohmann::json* player = nullptr;
  const nlohmann::json* pause = nullptr;
  for (const nlohmann::json& o : j["objectList"]) {
    if (o["path"] == "Player") player = &o;
    if (o["path"] == "Canvas/Pausa") pause = &o;
  }
  ASSERT_NE(player, nullptr);
  EXPECT_EQ((*player)["tag"], "Player");
  EXPECT_TRUE((*player)["active"].get<bool>());
  EXPECT_GT((*player)["position"][0].get<float>(), 5.0f) << "the runner has run for 3.5 s";
  ASSERT_NE(pause, nullptr);
  EXPECT_FALSE((*pause)["active"].get<bool>());
  EXPECT_FALSE((*pause)["activeInHierarchy"].get<bool>());
  // Segments are copies of templates; every copy counted is live, some of them active.
  ASSERT_TRUE(j["copies"].is_object());
  EXPECT_FALSE(j["copies"].empty());
  for (auto& [name, c] : j["copies"].items()) {
    EXPECT_GE(c["live"].get<int>(), c["active"].get<int>()) << name;
    EXPECT_GT(c["live"].get<int>(), 0) << name;
  }
  // The count stays as it was.
  EXPECT_TRUE(j["objects"].is_number());
}

}  // namespace
