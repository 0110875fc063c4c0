#include "app/Bot.h"

#include <cmath>
#include <vector>

#include "platform/Animator.h"
#include "platform/World.h"
#include "run/PlayerController.h"

namespace rf {

namespace {
// How far ahead, in seconds of running, a hazard makes the bot jump.
constexpr float kLookAheadSeconds = 0.45f;
constexpr float kMinAhead = 0.4f;
constexpr float kRowHeight = 1.6f;
}  // namespace

namespace {
ScriptAction button(ScriptActionKind kind) {
  ScriptAction a;
  a.kind = kind;
  a.name = "Jump";
  return a;
}
}  // namespace

void Bot::think(World& world, std::vector<ScriptAction>& out) {
  if (holdingJump_) {
    out.push_back(button(ScriptActionKind::Release));
    holdingJump_ = false;
    return;
  }
  auto* runner = world.findComponent<PlayerController>();
  if (!runner) return;
  if (PlayerController::inicio) {
    ScriptAction start;
    start.kind = ScriptActionKind::Call;
    start.name = "PlayerController";
    start.operation = "Inicio";
    out.push_back(start);
    return;
  }
  auto* anim = runner->getComponent<Animator>();
  if (anim && (anim->getBool("Dead") || anim->getBool("Fumaca"))) return;
  if (!PlayerController::isGround) return;

  Vec3 me = runner->transform().position();
  float reach = std::max(1.5f, PlayerController::SpeedGlobal * kLookAheadSeconds);
  static std::vector<GameObject*> found;
  for (const char* tag : {"Espinhos", "Dead"}) {
    world.findObjectsWithTag(tag, found);
    for (GameObject* h : found) {
      Vec3 p = h->transform().position();
      float ahead = p.x - me.x;
      if (ahead > kMinAhead && ahead < reach && std::fabs(p.y - me.y) < kRowHeight) {
        out.push_back(button(ScriptActionKind::Press));
        holdingJump_ = true;
        ++jumps_;
        return;
      }
    }
  }
}

}  // namespace rf
