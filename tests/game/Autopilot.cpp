#include "game/Autopilot.h"

#include <vector>

#include "app/Bot.h"
#include "app/Script.h"
#include "app/Session.h"
#include "platform/Animator.h"
#include "platform/DrawList.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "platform/Ui.h"
#include "platform/World.h"
#include "run/PlayerController.h"
#include "support/RunStateScope.h"

namespace gametest {

namespace {
constexpr double kFrame = 1.0 / 60.0;
}  // namespace

AutopilotRun playJogo(const AutopilotOptions& opt, const std::string& dataDir) {
  AutopilotRun run;
  // The run values this run changes go back when it ends, so the next run (or
  // test) in this process starts from them as a fresh process does.
  rftest::RunStateScope runState;
  // A fresh process starts with every layer pair colliding, and with no
  // button held: a run that ended while the bot held one (steering the ship)
  // leaves it held in the program's input, so each run has an input of its own.
  rf::resetLayerCollisions();
  rf::Input input;
  input.setScreenSize(static_cast<int>(rf::UiCanvas::kReferenceWidth),
                      static_cast<int>(rf::UiCanvas::kReferenceHeight));
  rf::installInput(&input);
  struct Uninstall {
    ~Uninstall() { rf::installInput(nullptr); }
  } uninstall;

  rf::Options o;
  o.dataDir = dataDir;
  o.assets = opt.assets;
  rf::Session session(o);
  std::string error;
  if (!session.start("Jogo", opt.seed, error)) {
    run.script = "# " + error;
    return run;
  }
  rf::World& world = session.world();
  rf::GameObject* player = world.findObject("Player");
  // The streamer writes the name of every segment it places on this label.
  rf::GameObject* label = rf::findByPath(world, "Canvas/Cenario");
  if (!player || !label) return run;
  auto* anim = player->getComponent<rf::Animator>();
  auto* text = label->getComponent<rf::Text>();

  auto give = [&](rf::ScriptAction a, long frame) {
    a.time = frame * kFrame;
    session.apply(a);
    run.script += rf::formatAction(a);
  };
  rf::BotOptions bo;
  bo.jumpSpikes = opt.jumpSpikes;
  bo.board = opt.board;
  rf::Bot bot(bo);
  std::vector<rf::ScriptAction> actions;
  const long frames = static_cast<long>(opt.seconds * 60 + 0.5);
  bool started = false;
  for (long f = 0; f < frames; ++f) {
    const bool dead = anim->getBool("Dead");
    if (dead && run.deathTime < 0) run.deathTime = f * kFrame;
    if (started && opt.speed > 0 && !dead) PlayerController::SpeedGlobal = opt.speed;
    actions.clear();
    bot.think(world, actions);
    for (const rf::ScriptAction& a : actions) give(a, f);
    if (!PlayerController::inicio) started = true;
    world.frame(kFrame);
    if (!text->text.empty()) run.placed.insert(text->text);
    run.seconds = (f + 1) * kFrame;
    if (opt.until && opt.until(world, run)) break;
  }
  run.dead = anim->getBool("Dead");
  run.life = PlayerController::lifeAcaba;
  run.coins = PlayerController::coins;
  return run;
}

}  // namespace gametest
