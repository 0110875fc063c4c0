#pragma once
// The player's own settings that the game's settings screen changes: the
// music and effects volumes (0..1), fullscreen and the keys of each button.
// The program installs the one in force: the desktop's applies each change to
// the sound, the window and the keyboard at once and writes it into the
// settings file (input.json); the headless program's writes the volumes and
// keys into its --settings file when it has one and presses the keys of a
// script's `key` lines through them. Without one installed, a process-wide
// plain value that only remembers (with the built-in bindings).
//
// Setters clamp volumes into 0..1 (a non-finite volume is refused and changes
// nothing) and call changed() only when a value changed; changedButton names
// the button whose keys changed (null for a volume or fullscreen). Logic
// thread only.

#include <string>
#include <string_view>
#include <vector>

#include "platform/Bindings.h"

namespace rf {

class PlayerPrefs {
 public:
  virtual ~PlayerPrefs() = default;

  float musicVolume() const { return music_; }
  float effectsVolume() const { return effects_; }
  bool isFullscreen() const { return fullscreen_; }

  void setMusicVolume(float v);
  void setEffectsVolume(float v);
  void setFullscreen(bool on);

  // The keys, mouse and gamepad inputs of every button.
  const Bindings& bindings() const { return bindings_; }
  // Gives a button exactly these keys; false for a button that is not there.
  bool setKeys(std::string_view button, std::vector<std::string> keys);

  // For the program at start: the values of the settings file, without changed().
  void reset(float music, float effects, bool fullscreen);
  void resetBindings(const Bindings& b) { bindings_ = b; }

 protected:
  virtual void changed(const Bindings::Button* changedButton) { (void)changedButton; }

 private:
  Bindings bindings_ = Bindings::defaults();
  float music_ = 0.8f;
  float effects_ = 1.0f;
  bool fullscreen_ = false;
};

PlayerPrefs& playerPrefs();
void installPlayerPrefs(PlayerPrefs* prefs);

}  // namespace rf
