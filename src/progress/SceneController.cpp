#include "progress/SceneController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/Animator.h"
#include "platform/Describe.h"
#include "platform/Names.h"
#include "platform/Ui.h"
#include "platform/World.h"

RF_COMPONENT(SceneController)

namespace {
// Game time is summed frame by frame; a deadline reached up to rounding is reached.
constexpr double kTimeSlack = 1e-9;
constexpr const char* kMenu = "Menu";
}  // namespace

void SceneController::describe(rf::TypeBuilder<SceneController>& d) {
  d.op("LoadScene", &SceneController::LoadScene);
}

void SceneController::onCreate() {
  if (!SingletonStart()) return;
  isLoading = false;
  startLoading = false;
  minLoadingTime = 1;
  targetSceneName.clear();
}

void SceneController::onFrame() {
  if (startLoading && !isLoading) startRoutine(StartLoadScene());
}

void SceneController::LoadScene(std::string scene) {
  targetSceneName = std::move(scene);
  startLoading = true;
}

float SceneController::mostrarProgresso(float progresso) {
  // In floats: a load held at 0.9f then reads exactly 100.
  const float valor = progresso / 0.9f * 100.0f;
  if (rf::GameObject* barra = rf::findObject("ProgessBar"))
    if (auto* slider = barra->getComponent<rf::Slider>()) slider->setValue(valor);
  if (rf::GameObject* rotulo = rf::findObject("Percent"))
    if (auto* text = rotulo->getComponent<rf::Text>()) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%ld%%", std::lround(valor));
      text->setText(buf);
    }
  return valor;
}

void SceneController::desistir() {
  isLoading = false;
  startLoading = false;
  targetSceneName.clear();
}

namespace {
rf::Animator* fadeImage() {
  rf::GameObject* o = rf::findObject("FadeImage");
  return o ? o->getComponent<rf::Animator>() : nullptr;
}
}  // namespace

std::string SceneController::problemaDaCena(const std::string& cena) {
  if (std::string p = rf::nameProblem(cena); !p.empty()) return "scene name '" + cena + "' " + p;
  const std::filesystem::path arquivo = rf::world().assetRoot() + "/scenes/" + cena + ".json";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(arquivo, ec)) return arquivo.string() + ": no such scene file";
  return {};
}

bool SceneController::voltarAoMenu(const std::string& problema) {
  const bool noMenu = targetSceneName == kMenu;
  std::fprintf(stderr, "runfire: %s; %s\n", problema.c_str(),
               noMenu ? "the load is given up" : "going back to the menu");
  if (noMenu) {
    desistir();
    return false;
  }
  targetSceneName = kMenu;
  return true;
}

rf::Routine SceneController::StartLoadScene() {
  isLoading = true;
  // Checked before the fade: a scene that is not there would otherwise leave
  // the player on a loading screen with nowhere to go.
  if (std::string p = problemaDaCena(targetSceneName); !p.empty() && !voltarAoMenu(p)) co_return;
  if (rf::Animator* fade = fadeImage()) fade->setTrigger("show");
  co_await rf::endOfFrame();
  if (rf::Animator* fade = fadeImage(); fade && fade->currentStateName() == "FadeIn")
    co_await rf::waitSeconds(fade->currentStateLength());

  rf::SceneLoad* tela = rf::world().loadSceneAsync("LoadingScene");
  while (!tela->isDone()) {
    // Without this a scene that cannot be built would keep the loader busy for good.
    if (!tela->error().empty()) {
      desistir();
      co_return;
    }
    co_await rf::nextFrame();
  }

  const double prazo = rf::gameTime().time + minLoadingTime;
  rf::SceneLoad* alvo = rf::world().loadSceneAsync(targetSceneName);
  alvo->allowActivation = false;
  while (!alvo->isDone()) {
    if (!alvo->error().empty()) {
      // A scene file that is there but cannot be built: the menu instead,
      // from the loading screen already shown.
      if (!voltarAoMenu("scene '" + alvo->sceneName() + "' cannot be built")) co_return;
      alvo = rf::world().loadSceneAsync(targetSceneName);
      alvo->allowActivation = false;
      continue;
    }
    if (mostrarProgresso(alvo->progress()) == 100.0f) break;
    co_await rf::endOfFrame();
  }

  rf::GameObject* espera = rf::findObject("HoldBar");
  rf::Slider* barraEspera = espera ? espera->getComponent<rf::Slider>() : nullptr;
  for (;;) {
    const double falta = prazo - rf::gameTime().time;
    if (barraEspera)
      barraEspera->setValue(
          minLoadingTime > 0 ? static_cast<float>(100 * (1 - std::max(0.0, falta) / minLoadingTime)) : 100);
    if (falta <= kTimeSlack) break;
    co_await rf::nextFrame();
  }

  alvo->allowActivation = true;
  isLoading = false;
  startLoading = false;
  targetSceneName.clear();
}
