#include "app/FocusPause.h"

#include <vector>

#include "app/Session.h"
#include "level/AspectCamera.h"
#include "platform/SettingsStore.h"
#include "platform/World.h"
#include "progress/ControlarGUI.h"

namespace rf {

namespace {

bool callGamePause(World& w) {
  ControlarGUI* gui = w.findComponent<ControlarGUI>();
  if (!gui) return false;
  gui->Pause();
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
  cameras.clear();
  w.findObjectsWithTag("MainCamera", cameras);
  for (GameObject* c : cameras)
    if (auto* fit = c->getComponent<AspectCamera>()) fit->RescaleCamera();
}

}  // namespace rf
