/*
 * Setters store the new value first and then call changed(), so an override reads settings that
 * are already updated; playerPrefs() hands out the installed object or a plain fallback.
 */
#include "platform/PlayerPrefs.h"

#include <algorithm>
#include <cmath>

namespace rf {

namespace {
PlayerPrefs* gInstalled = nullptr;

// NaN is refused first because it would survive the clamp; comparing after the clamp means that
// 1.7 onto a slot at 1.0 is no change.
bool clampInto(float& slot, float v) {
  if (!std::isfinite(v)) return false;
  v = std::clamp(v, 0.0f, 1.0f);
  if (v == slot) return false;
  slot = v;
  return true;
}
}  // namespace

void PlayerPrefs::setMusicVolume(float v) {
  if (clampInto(music_, v)) changed(nullptr);
}

void PlayerPrefs::setEffectsVolume(float v) {
  if (clampInto(effects_, v)) changed(nullptr);
}

void PlayerPrefs::setFullscreen(bool on) {
  if (on == fullscreen_) return;
  fullscreen_ = on;
  changed(nullptr);
}

bool PlayerPrefs::setKeys(std::string_view button, std::vector<std::string> keys) {
  const Bindings::Button* b = bindings_.findButton(button);
  if (!b) return false;
  if (b->keys == keys) return true;
  bindings_.setKeys(button, std::move(keys));
  changed(bindings_.findButton(button));
  return true;
}

void PlayerPrefs::reset(float music, float effects, bool fullscreen) {
  music_ = std::isfinite(music) ? std::clamp(music, 0.0f, 1.0f) : 0.8f;
  effects_ = std::isfinite(effects) ? std::clamp(effects, 0.0f, 1.0f) : 1.0f;
  fullscreen_ = fullscreen;
}

PlayerPrefs& playerPrefs() {
  if (gInstalled) return *gInstalled;
  static PlayerPrefs plain;  // built on first use: the built-in bindings are read then
  return plain;
}
// Only the pointer is kept, so prefs must outlive its use; null brings back the plain object.
void installPlayerPrefs(PlayerPrefs* prefs) { gInstalled = prefs; }

}  // namespace rf
