/*
 * Turns window events into changes to the world: the loss of focus stops time, its return starts
 * it again, and a new size fits the cameras once more. Game code is reached by name through the
 * type registry, so a scene without those components is left alone. One flag separates a freeze
 * made here from the game's own, and focusGained() undoes just the former.
 */
#include "app/FocusPause.h"

#include <vector>

#include "app/Session.h"
#include "platform/SettingsStore.h"
#include "platform/TypeInfo.h"
#include "platform/World.h"

namespace rf {

namespace {

// True means that the operation was called, not that the game paused; focusLost() checks the time
// scale for that.
bool callGamePause(World& w) {
  const TypeDesc* type = TypeRegistry::instance().find("ControlarGUI");
  Component* c = type ? w.findComponent(*type) : nullptr;
  const OpDesc* op = c ? c->type().op("Pause") : nullptr;
  if (!op || op->arg != ArgKind::None) return false;
  op->call(*c, OpArg{});
  return true;
}

}  // namespace

void FocusPause::focusLost(World& w) {
  if (paused_ || w.time().timeScale == 0) return;  // frozen already: paused, or a video shows
  // The game may refuse (its game-over screen has no pause): then time stops all the same.
  if (callGamePause(w) && w.time().timeScale == 0) return;
  saved_ = w.time().timeScale;
  w.time().timeScale = 0;
  paused_ = true;
}

void FocusPause::focusGained(World& w) {
  if (!paused_) return;
  paused_ = false;
  // A time scale changed in the meantime wins over the saved one.
  if (w.time().timeScale == 0) w.time().timeScale = saved_;
}

void FocusPause::onWindowEvents(Session& session, bool focusLost, bool focusGained, bool resized) {
  if (focusLost) {
    this->focusLost(session.world());
    session.settings().flush();
  }
  if (focusGained) this->focusGained(session.world());
  if (resized) refitCameras(session.world());
}

void refitCameras(World& w) {
  static std::vector<GameObject*> cameras;
  const TypeDesc* type = TypeRegistry::instance().find("AspectCamera");
  const OpDesc* op = type ? type->op("RescaleCamera") : nullptr;
  if (!op || op->arg != ArgKind::None) return;
  cameras.clear();
  w.findObjectsWithTag("MainCamera", cameras);
  for (GameObject* c : cameras)
    if (Component* fit = c->getComponent(*type)) op->call(*fit, OpArg{});
}

}  // namespace rf
