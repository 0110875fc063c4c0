#include "progress/ControlarGUI.h"

#include <cstdio>

#include "game/TextoNumero.h"
#include "platform/Describe.h"
#include "platform/Drawing.h"
#include "platform/RunState.h"
#include "platform/World.h"
#include "progress/GuiController.h"
#include "progress/LevelRules.h"
#include "run/PlayerController.h"

RF_COMPONENT(ControlarGUI)

namespace {
// A robot boss that arrives while the runner flies stands at this height.
constexpr float kFlyingRobotHeight = 11.42f;
// A dragon that arrives while the runner flies comes this much higher than its template.
constexpr float kFlyingDragonRise = 10;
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

void ControlarGUI::scaleBars(rf::Vec2 scale) {
  for (rf::Bar* b : {barraXP.get(), barraXP2.get()})
    if (b) b->transform().setLocalScale({scale.x, scale.y, 0});
}

// ---------------------------------------------------------------- creation

void ControlarGUI::onCreate() {
  levels_ = &LevelTable::ofAssets(gameObject().world().assetRoot());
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
  PlayerController::SpeedGlobal =
      LevelRules::rampSpeed(PlayerController::SpeedGlobal, speed, rf::deltaTime(), morto);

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
  const LevelRules::Experience gained = LevelRules::gainExperience(xp, nivel, travarXp);
  xp = gained.xp;
  // Experience carried over for the next frames can be 1000 or more; the
  // bars show it full rather than running past their frame.
  const float height = barraXP ? barraXP->transform().localScale().y : 0;
  scaleBars({LevelRules::shownExperience(xp) * maxBarra / LevelRules::kXpPerLevel, height});
  if (gained.levelUp) newLevel();
}

void ControlarGUI::newLevel() {
  static const LevelTable kNoLevels;
  const LevelTable& levels = levels_ ? *levels_ : kNoLevels;
  nivel = nivel + 1;
  speed = LevelRules::targetSpeed(levels, nivel);
  if (const LevelBoss* boss = LevelRules::bossAt(levels, nivel)) placeBoss(*boss);
  if (animNivel) animNivel->setTrigger("New Trigger");
  if (Level) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", nivel);
    Level->setText(buf);
  }
}

void ControlarGUI::placeBoss(const LevelBoss& boss) {
  const bool robot = boss.kind == LevelBoss::Kind::Robot;
  const std::vector<rf::Ref<rf::GameObject>>& templates = robot ? inimigoRobô : drag;
  auto pick = [&](int i) { return static_cast<size_t>(i) < templates.size() ? templates[i].get() : nullptr; };
  rf::GameObject* model = pick(boss.copy);
  rf::GameObject* place = pick(boss.at);
  rf::Camera* camera = rf::Camera::main();
  if (!model || !place || !camera) return;
  const bool flying = flag(animPlayer, "Fumaca");
  const rf::Vec3 at = place->transform().position();
  const float x = at.x + camera->transform().position().x;
  float y;
  if (robot)
    y = flying ? kFlyingRobotHeight : at.y;
  else
    y = flying ? at.y + kFlyingDragonRise : at.y;
  rf::instantiate(*model, {x, y, at.z}, 0);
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
