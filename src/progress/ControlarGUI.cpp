#include "progress/ControlarGUI.h"

#include <cstdio>

#include "game/TextoNumero.h"
#include "platform/Describe.h"
#include "platform/Drawing.h"
#include "platform/RunState.h"
#include "platform/World.h"
#include "progress/GuiController.h"
#include "run/PlayerController.h"

RF_COMPONENT(ControlarGUI)

namespace {
constexpr float kXpPorNivel = 1000;
// A robot boss that arrives while the runner flies stands at this height.
constexpr float kAlturaRoboVoando = 11.42f;
// A dragon that arrives while the runner flies comes this much higher than its template.
constexpr float kDragaoVoandoAcima = 10;
}  // namespace

void ControlarGUI::describe(rf::TypeBuilder<ControlarGUI>& d) {
  d.field("animGui", &ControlarGUI::animGui);
  d.field("animPlayer", &ControlarGUI::animPlayer);
  d.field("text", &ControlarGUI::text);
  d.field("Level", &ControlarGUI::Level);
  d.field("pause", &ControlarGUI::pause);
  d.field("barraXP", &ControlarGUI::barraXP);
  d.field("barraXP2", &ControlarGUI::barraXP2);
  d.field("animNivel", &ControlarGUI::animNivel);
  d.field("drag", &ControlarGUI::drag);
  d.field("inimigoRobô", &ControlarGUI::inimigoRobô);
  d.field("gameOver", &ControlarGUI::gameOver);
  d.field("tutorial", &ControlarGUI::tutorial);
  d.op("Pause", &ControlarGUI::Pause);
  d.op("Play", &ControlarGUI::Play);
  d.op("LoadAddOnClick", &ControlarGUI::LoadAddOnClick);
  d.op("Tutorial", &ControlarGUI::Tutorial);
}

bool ControlarGUI::flag(const rf::Ref<rf::Animator>& a, const char* name) const {
  return a && a->getBool(name);
}

void ControlarGUI::escalaBarras(rf::Vec2 escala) {
  for (rf::Bar* b : {barraXP.get(), barraXP2.get()})
    if (b) b->transform().setLocalScale({escala.x, escala.y, 0});
}

// ---------------------------------------------------------------- creation

void ControlarGUI::onCreate() {
  chefe = false;
  time = 0;
  chavizinha = true;
  travarXp = false;
  nivel = 1;
  maxBarra = barraXP2 ? barraXP2->transform().localScale().x : 0;
  // Each bar keeps its own height here; from then on both take barraXP's.
  for (rf::Bar* b : {barraXP.get(), barraXP2.get()})
    if (b) b->transform().setLocalScale({0, b->transform().localScale().y, 0});
  xp = 0;
  entrou = true;
  textoTempo_ = -1;
}

// ---------------------------------------------------------------- each frame

void ControlarGUI::onFrame() {
  if (animGui) animGui->setBool("Nave", flag(animPlayer, "Fumaca"));

  const bool morto = flag(animPlayer, "Dead");
  // Not while dead: the runner's body holds the speed at 0 then, and a
  // ramped-up speed would keep the distance counting on the end-of-run panel.
  if (!morto && PlayerController::SpeedGlobal < speed) PlayerController::SpeedGlobal += rf::deltaTime();

  Nivel();

  if (PlayerController::SpeedGlobal != 0) {
    time = time + rf::deltaTime() * nivel;
    const long long inteiro = TextoNumero::inteiro(time);
    if (text && (inteiro != textoTempo_ || nivel != textoNivel_)) {
      char buf[48];
      std::snprintf(buf, sizeof buf, "%lldMS X%d", inteiro, nivel);
      text->setText(buf);
      textoTempo_ = inteiro;
      textoNivel_ = nivel;
    }
  }

  if (morto) {
    if (entrou) {
      if (animGui) animGui->setBool("Fim", true);
      entrou = false;
    } else if (!flag(animGui, "Fim") && chavizinha) {
      if (gameOver) gameOver->setActive(true);
      chavizinha = false;
    }
  }
}

// ---------------------------------------------------------------- experience and levels

void ControlarGUI::Nivel() {
  const float alturaBarra = barraXP ? barraXP->transform().localScale().y : 0;
  if (travarXp) {
    auxBarra = {0, alturaBarra};
    escalaBarras(auxBarra);
    xp = 0;
    return;
  }
  if (xp == kXpPorNivel) {
    mudarNivel = true;
    xp = 0;
  }
  if (xp > kXpPorNivel) {
    mudarNivel = true;
    xp = (xp - kXpPorNivel) / static_cast<float>(nivel);
  }
  // Experience carried over for the next frames can be 1000 or more; the
  // bars show it full rather than running past their frame.
  const float mostrado = xp < kXpPorNivel ? xp : kXpPorNivel;
  auxBarra = {mostrado * maxBarra / kXpPorNivel, alturaBarra};
  escalaBarras(auxBarra);

  if (mudarNivel) novoNivel();
}

void ControlarGUI::novoNivel() {
  nivel = nivel + 1;
  // The level table.
  // clang-format off
  switch (nivel) {
    case 2:  colocarChefe(inimigoRobô, 0, 0, true); break;
    case 3:  speed = 6.5f; break;
    case 4:  colocarChefe(drag, 0, 0, false); break;
    case 5:  speed = 7; break;
    case 6:  colocarChefe(inimigoRobô, 1, 0, true); break;
    case 7:  speed = 7.5f; break;
    case 8:  colocarChefe(drag, 1, 1, false); break;
    case 9:  speed = 8; break;
    case 10: colocarChefe(inimigoRobô, 2, 0, true); break;
    case 11: speed = 8.5f; break;
    case 12: colocarChefe(drag, 2, 2, false); break;
    case 13: speed = 9; break;
    case 14: colocarChefe(inimigoRobô, 3, 0, true); break;
    case 15: colocarChefe(drag, 3, 4, false); break;
    case 16: colocarChefe(inimigoRobô, 4, 0, true); break;
    case 17: colocarChefe(drag, 4, 4, false); break;
    default:
      // From 18 on: a robot, then a dragon, and so on.
      if (nivel >= 18) {
        const bool dragao = chefe;
        chefe = !chefe;
        if (dragao) colocarChefe(drag, 4, 4, false);
        else colocarChefe(inimigoRobô, 4, 0, true);
      }
  }
  // clang-format on
  if (animNivel) animNivel->setTrigger("New Trigger");
  if (Level) {
    char buf[16];
    std::snprintf(buf, sizeof buf, nivel <= 17 ? "%02d" : "%d", nivel);
    Level->setText(buf);
  }
  // Also when a template was missing: the level is gained once, not again every frame.
  mudarNivel = false;
}

void ControlarGUI::colocarChefe(const std::vector<rf::Ref<rf::GameObject>>& ts, size_t t, size_t p,
                                bool robo) {
  rf::GameObject* modelo = t < ts.size() ? ts[t].get() : nullptr;
  rf::GameObject* lugar = p < ts.size() ? ts[p].get() : nullptr;
  rf::Camera* camera = rf::Camera::main();
  if (!modelo || !lugar || !camera) return;
  const bool voando = flag(animPlayer, "Fumaca");
  const rf::Vec3 em = lugar->transform().position();
  const float x = em.x + camera->transform().position().x;
  float y;
  if (robo)
    y = voando ? kAlturaRoboVoando : em.y;
  else
    y = voando ? em.y + kDragaoVoandoAcima : em.y;
  rf::instantiate(*modelo, {x, y, em.z}, 0);
  rf::world().reclaimMemory();
}

// ---------------------------------------------------------------- buttons

void ControlarGUI::Pause() {
  if (pause && pause->activeSelf()) {
    Play();
    return;
  }
  // Once the runner is dead the end-of-run and game-over panels own the
  // screen, and a pause panel under them could not be resumed.
  if (flag(animPlayer, "Dead") || (gameOver && gameOver->activeSelf())) return;
  rf::setTimeScale(0);
  if (pause) pause->setActive(true);
}

void ControlarGUI::Play() {
  rf::setTimeScale(1);
  if (pause) pause->setActive(false);
}

void ControlarGUI::LoadAddOnClick(int level) {
  rf::setTimeScale(1);
  const char* cena = level == 1 ? "Jogo" : level == 2 ? "UpGrade" : nullptr;
  if (!cena) return;
  if (GuiController* gui = GuiController::naCena()) gui->GoToScene(cena);
}

void ControlarGUI::Tutorial() {
  if (tutorial) tutorial->setActive(true);
}
