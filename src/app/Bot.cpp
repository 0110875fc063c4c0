#include "app/Bot.h"

#include <cmath>
#include <optional>

#include "app/Session.h"
#include "platform/Animator.h"
#include "platform/Collider.h"
#include "platform/World.h"
#include "run/CurpirFogo.h"
#include "run/PlayerController.h"

namespace rf {

namespace {

constexpr long kStartFrame = 12;  // 0.2 s: the start button is pressed then
// The runner's jump as the physics makes it: its feet rise at about 14.3 u/s
// under a gravity of 9.81 × 5, the force acting one or two frames after the key.
constexpr float kJumpSpeed = 14.3f;
constexpr float kGravity = 9.81f * 5;
constexpr float kKeyDelay = 0.03f;
constexpr float kHalfWidth = 0.35f + 0.05f;  // the capsule's, with a margin
constexpr float kFeet = 0.65f;               // from the runner's centre
constexpr float kHeight = 1.3f;
constexpr double kFrame = 1.0 / 60.0;

struct Box {
  float x0, x1, y0, y1;
};

Box boxOf(const GameObject& o, const BoxCollider& c) {
  Vec3 p = o.transform().position();
  Vec3 s = o.transform().lossyScale();
  float cx = p.x + c.offset().x * s.x, cy = p.y + c.offset().y * s.y;
  float hw = std::fabs(c.size().x * s.x) / 2, hh = std::fabs(c.size().y * s.y) / 2;
  return {cx - hw, cx + hw, cy - hh, cy + hh};
}

void collectObstacles(const GameObject& o, bool spikes, std::vector<Box>& out) {
  if (!o.activeInHierarchy()) return;
  bool obstacle = (spikes && o.tag() == "Espinhos") || o.tag() == "Dead" || o.getComponent<CurpirFogo>();
  if (obstacle)
    if (auto* c = o.getComponent<BoxCollider>()) out.push_back(boxOf(o, *c));
  for (const GameObject* c : o.children()) collectObstacles(*c, spikes, out);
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

ScriptAction jumpButton(ScriptActionKind kind) {
  ScriptAction a;
  a.kind = kind;
  a.name = "Jump";
  return a;
}

}  // namespace

void Bot::think(World& world, std::vector<ScriptAction>& out) {
  long f = frame_++;
  if (f == lastPress_ + 1) out.push_back(jumpButton(ScriptActionKind::Release));
  GameObject* player = world.findObject("Player");
  auto* runner = player ? player->getComponent<PlayerController>() : nullptr;
  if (!runner) return;
  if (PlayerController::inicio) {
    if (f < kStartFrame) return;
    ScriptAction start;
    if (findByPath(world, "Canvas/Iniciar")) {
      start.kind = ScriptActionKind::Click;
      start.path = "Canvas/Iniciar";
    } else {
      start.kind = ScriptActionKind::Call;
      start.name = "PlayerController";
      start.operation = "Inicio";
    }
    out.push_back(start);
    return;
  }
  auto* anim = player->getComponent<Animator>();
  if ((anim && (anim->getBool("Dead") || anim->getBool("Fumaca"))) || !PlayerController::isGround ||
      f - lastPress_ <= 10)
    return;

  static std::vector<Box> obstacles;
  obstacles.clear();
  for (const GameObject* r : world.roots()) collectObstacles(*r, options_.jumpSpikes, obstacles);
  Vec3 p = player->transform().position();
  float feet = p.y - kFeet, speed = PlayerController::SpeedGlobal;
  // The nearest obstacle ahead that would hit the runner where it runs.
  const Box* next = nullptr;
  for (const Box& b : obstacles)
    if (b.y0 < feet + kHeight && b.y1 > feet + 0.02f && b.x1 + kHalfWidth > p.x && (!next || b.x0 < next->x0))
      next = &b;
  if (!next) return;
  std::optional<float> at = takeOff(*next, feet, speed);
  if (at && p.x >= *at - speed * static_cast<float>(kFrame) / 2) {
    out.push_back(jumpButton(ScriptActionKind::Press));
    lastPress_ = f;
    ++jumps_;
  }
}

}  // namespace rf
