/*
 * Runs the end-of-run video offer: a request freezes the game, and the answer either revives the
 * runner or opens the game-over screen. The request passes a callback to the video service, which
 * leads back into the result handler; both outcomes set the time scale to 1 again. A revival
 * rewrites static state of PlayerController, which the rest of the game shares, besides the scene
 * objects. The scene references are tested before use, so an unset one skips its own step.
 */
#include "progress/Ads.h"

#include <vector>

#include "game/StoredKeys.h"
#include "game/TextoNumero.h"
#include "level/SpawnCenario.h"
#include "platform/Describe.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "progress/ControlarGUI.h"
#include "progress/LevelRules.h"
#include "run/PlayerController.h"

RF_COMPONENT(Ads)

void Ads::describe(rf::TypeBuilder<Ads>& d) {
  d.field("txt", &Ads::txt);
  d.field("trans", &Ads::trans);
  d.field("barra", &Ads::barra);
  d.field("gameOver", &Ads::gameOver);
  d.field("fimDeJogo", &Ads::fimDeJogo);
  d.field("animPlayer", &Ads::animPlayer);
  d.op("ShoAds", &Ads::ShoAds);
  // HandleShowResult is overloaded, so the cast is needed to pick the int version.
  d.op("HandleShowResult", static_cast<void (Ads::*)(int)>(&Ads::HandleShowResult));
  d.op("Tempo", &Ads::Tempo);
  d.op("PassarFase", &Ads::PassarFase);
  d.op("TestePlataforma", &Ads::TestePlataforma);
  d.op("Des", &Ads::Des);
}

// Starts at this object and climbs through the parents, so the nearest Animator wins; null when
// the root is passed without one.
rf::Animator* Ads::controladorAcima() const {
  for (rf::GameObject* o = &gameObject(); o; o = o->parent())
    if (auto* a = o->getComponent<rf::Animator>()) return a;
  return nullptr;
}

// Null both when no object has that name and when it has no Animator, so callers test the result.
rf::Animator* Ads::controladorDe(const char* objeto) {
  rf::GameObject* o = rf::findObject(objeto);
  return o ? o->getComponent<rf::Animator>() : nullptr;
}

// Looks the runner up by name instead of through animPlayer; a missing runner counts as not dead.
bool Ads::jogadorMorto() {
  rf::Animator* player = controladorDe("Player");
  return player && player->getBool("Dead");
}

// ---------------------------------------------------------------- the video

void Ads::ShoAds(std::string zonaId) {
  if (!(animPlayer && animPlayer->getBool("Dead") && chave)) return;
  rf::setTimeScale(0);
  // Cleared before the request, so a second press while the video is pending does nothing.
  chave = false;
  const std::string& placement = zonaId.empty() ? video : zonaId;
  // The answer may come after this scene is gone: then nobody is there to take it.
  rf::Ref<Ads> self(this);
  rf::rewardedVideo().show(placement, [self](rf::VideoResult r) {
    if (Ads* ads = self.get()) ads->HandleShowResult(r);
  });
}

void Ads::HandleShowResult(int result) {
  // Any number other than 1 or 2, such as 7, counts as Failed.
  HandleShowResult(result == 2   ? rf::VideoResult::Finished
                   : result == 1 ? rf::VideoResult::Skipped
                                 : rf::VideoResult::Failed);
}

void Ads::HandleShowResult(rf::VideoResult result) {
  if (result == rf::VideoResult::Finished) {
    // reviver restarts time and clears "Fim" itself, hence the early return.
    reviver();
    return;
  }
  if (jogadorMorto() && gameOver) gameOver->setActive(true);
  rf::setTimeScale(1);
  if (rf::Animator* a = controladorAcima()) a->setBool("Fim", false);
  rf::setTimeScale(1);
}

void Ads::reviver() {
  PlayerController::lifeAcaba = rf::settings().getFloat(StoredKeys::vidaPlayer);
  PlayerController::Life = PlayerController::lifeAcaba;
  // Written as a negated comparison so that NaN is caught along with 0 and negative values.
  if (!(PlayerController::lifeAcaba > 0))
    PlayerController::lifeAcaba = PlayerController::Life = StoredKeys::vidaPlayerFallback;

  if (barra) {
    rf::Transform& t = barra->transform();
    t.setLocalScale({PlayerController::maxBarra, t.localScale().y, 0});
  }
  if (rf::Animator* player = controladorDe("Player")) {
    player->setBool("Dead", false);
    player->setTrigger("Renascer");
  }
  PlayerController::invuneravel = false;
  PlayerController::c = true;

  // The list is filled before anything is destroyed, so the search never runs over objects being
  // removed.
  std::vector<rf::GameObject*> segmentos;
  rf::world().findObjectsWithTag("Fim", segmentos);
  for (rf::GameObject* s : segmentos) rf::destroy(*s);

  PlayerController::invuneravel = true;
  if (auto* proprio = getComponent<rf::Animator>()) proprio->setTrigger("Trans");
  if (fimDeJogo) fimDeJogo->setActive(false);
  PlayerController::SpeedGlobal =
      LevelRules::reviveSpeed(LevelTable::ofAssets(gameObject().world().assetRoot()), ControlarGUI::nivel);
  SpawnCenario::requestPlacement();

  rf::setTimeScale(1);
  if (rf::Animator* a = controladorAcima()) a->setBool("Fim", false);
  rf::setTimeScale(1);
}

// ---------------------------------------------------------------- the countdown

void Ads::Tempo(int valor) {
  if (!txt) return;
  // Room for any 32-bit int: at most 11 characters with the sign, plus the terminator.
  char buf[24];
  txt->setText(TextoNumero::numero(buf, sizeof buf, "", valor));
}

void Ads::PassarFase() {
  rf::setTimeScale(1);
  if (rf::Animator* canvas = controladorDe("Canvas")) canvas->setBool("Fim", false);
  if (jogadorMorto() && gameOver) gameOver->setActive(true);
}

void Ads::TestePlataforma() {
  rf::debugLog("iqenrgoqn");
  if (rf::Animator* canvas = controladorDe("Canvas")) canvas->setBool("Fim", false);
  if (jogadorMorto() && gameOver) gameOver->setActive(true);
  rf::setTimeScale(1);
}

// Unlike PassarFase, this leaves the time scale and the game-over screen alone.
rf::Routine Ads::Des() {
  if (trans) trans->setActive(true);
  if (rf::Animator* canvas = controladorDe("Canvas")) canvas->setBool("Fim", false);
  co_await rf::waitSeconds(1);
}
