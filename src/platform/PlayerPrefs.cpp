#include "platform/PlayerPrefs.h"

#include <algorithm>
#include <cmath>

namespace rf {

namespace {
PlayerPrefs gPlain;
PlayerPrefs* gInstalled = nullptr;

bool clampInto(float& slot, float v) {
  if (!std::isfinite(v)) return false;
  v = std::clamp(v, 0.0f, 1.0f);
  if (v == slot) return false;
  slot = v;
  return true;
}
}  // namespace

void PlayerPrefs::setMusicVolume(float v) {
  if (clampInto(music_, v)) changed();
}

void PlayerPrefs::setEffectsVolume(float v) {
  if (clampInto(effects_, v)) changed();
}

void PlayerPrefs::setFullscreen(bool on) {
  if (on == fullscreen_) return;
  fullscreen_ = on;
  changed();
}

void PlayerPrefs::reset(float music, float effects, bool fullscreen) {
  music_ = std::isfinite(music) ? std::clamp(music, 0.0f, 1.0f) : 0.8f;
  effects_ = std::isfinite(effects) ? std::clamp(effects, 0.0f, 1.0f) : 1.0f;
  fullscreen_ = fullscreen;
}

PlayerPrefs& playerPrefs() { return gInstalled ? *gInstalled : gPlain; }
void installPlayerPrefs(PlayerPrefs* prefs) { gInstalled = prefs; }

}  // namespace rf
