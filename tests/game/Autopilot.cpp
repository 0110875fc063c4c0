#include "game/Autopilot.h"

#include <cmath>
#include <optional>
#include <vector>

#include "app/Script.h"
#include "app/Session.h"
#include "platform/Animator.h"
#include "platform/Collider.h"
#include "platform/Physics.h"
#include "platform/Ui.h"
#include "platform/World.h"
#include "run/CurpirFogo.h"
#include "run/PlayerController.h"

namespace gametest {

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kStartFrame = 12;  // 0.2 s
// The runner's jump as the physics makes it: its feet rise at about 14.3 u/s
// under a gravity of 9.81 × 5, the force acting one or two frames after the key.
constexpr float kJumpSpeed = 14.3f;
constexpr float kGravity = 9.81f * 5;
constexpr float kKeyDelay = 0.03f;
constexpr float kHalfWidth = 0.35f + 0.05f;  // the capsule's, with a margin
constexpr float kFeet = 0.65f;               // from the runner's centre
constexpr float kHeight = 1.3f;

struct Box {
  float x0, x1, y0, y1;
};

// The world box of a box collider.
Box boxOf(const rf::GameObject& o, const rf::BoxCollider& c) {
  rf::Vec3 p = o.transform().position();
  rf::Vec3 s = o.transform().lossyScale();
  float cx = p.x + c.offset().x * s.x, cy = p.y + c.offset().y * s.y;
  float hw = std::fabs(c.size().x * s.x) / 2, hh = std::fabs(c.size().y * s.y) / 2;
  return {cx - hw, cx + hw, cy - hh, cy + hh};
}

void collectObstacles(const rf::GameObject& o, bool spikes, std::vector<Box>& out) {
  if (!o.activeInHierarchy()) return;
  bool obstacle = (spikes && o.tag() == "Espinhos") || o.tag() == "Dead" || o.getComponent<CurpirFogo>();
  if (obstacle)
    if (auto* c = o.getComponent<rf::BoxCollider>()) out.push_back(boxOf(o, *c));
  for (const rf::GameObject* c : o.children()) collectObstacles(*c, spikes, out);
}

// The x of the runner's centre at which to take off so that its feet stay
// above the box while it passes, or nothing if no jump clears it.
std::optional<float> takeOff(const Box& b, float feet, float speed) {
  float clear = b.y1 - feet + 0.05f;
  float disc = kJumpSpeed * kJumpSpeed - 2 * kGravity * clear;
  if (disc < 0) return std::nullopt;
  float t1 = kKeyDelay + (kJumpSpeed - std::sqrt(disc)) / kGravity;
  float t2 = kKeyDelay + (kJumpSpeed + std::sqrt(disc)) / kGravity;
  float latest = b.x0 - kHalfWidth - speed * t1;
  float earliest = b.x1 + kHalfWidth - speed * t2;
  if (earliest > latest) return std::nullopt;
  return (earliest + latest) / 2;
}

}  // namespace

AutopilotRun playJogo(const AutopilotOptions& opt, const std::string& dataDir) {
  AutopilotRun run;
  // A fresh process starts with every layer pair colliding and no blink pending.
  rf::resetLayerCollisions();
  PlayerController::c = false;

  rf::Options o;
  o.dataDir = dataDir;
  o.assets = RUNFIRE_SOURCE_ASSETS;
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
  rf::ScriptAction press, release, start;
  press.kind = rf::ScriptActionKind::Press;
  press.name = "Jump";
  release.kind = rf::ScriptActionKind::Release;
  release.name = "Jump";
  start.kind = rf::ScriptActionKind::Click;
  start.path = "Canvas/Iniciar";

  const long frames = static_cast<long>(opt.seconds * 60 + 0.5);
  long lastPress = -100;
  for (long f = 0; f < frames; ++f) {
    const bool dead = anim->getBool("Dead");
    if (dead && run.deathTime < 0) run.deathTime = f * kFrame;
    if (f == kStartFrame) give(start, f);
    if (f > kStartFrame && opt.speed > 0 && !dead) PlayerController::SpeedGlobal = opt.speed;
    if (f == lastPress + 1) give(release, f);
    if (f > kStartFrame && !dead && PlayerController::isGround && f - lastPress > 10) {
      std::vector<Box> obstacles;
      for (const rf::GameObject* r : world.roots()) collectObstacles(*r, opt.jumpSpikes, obstacles);
      rf::Vec3 p = player->transform().position();
      float feet = p.y - kFeet, speed = PlayerController::SpeedGlobal;
      // The nearest obstacle ahead that would hit the runner where it runs.
      const Box* next = nullptr;
      for (const Box& b : obstacles)
        if (b.y0 < feet + kHeight && b.y1 > feet + 0.02f && b.x1 + kHalfWidth > p.x &&
            (!next || b.x0 < next->x0))
          next = &b;
      if (next) {
        std::optional<float> at = takeOff(*next, feet, speed);
        if (at && p.x >= *at - speed * kFrame / 2) {
          give(press, f);
          lastPress = f;
        }
      }
    }
    world.frame(kFrame);
    if (!text->text.empty()) run.placed.insert(text->text);
  }
  run.dead = anim->getBool("Dead");
  run.life = PlayerController::lifeAcaba;
  run.coins = PlayerController::coins;
  return run;
}

}  // namespace gametest
