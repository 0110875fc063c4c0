#pragma once
// The player's own settings that the game's settings screen changes: the
// music and effects volumes (0..1) and fullscreen. The program installs the
// one in force: the desktop's applies each change to the sound and the window
// at once and writes it into the settings file (input.json); the headless
// program's keeps them for the run. Without one installed, a process-wide
// plain value that only remembers.
//
// Setters clamp volumes into 0..1 (a non-finite volume is refused and changes
// nothing) and call changed() only when a value changed. Logic thread only.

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

  // For the program at start: the values of the settings file, without changed().
  void reset(float music, float effects, bool fullscreen);

 protected:
  virtual void changed() {}

 private:
  float music_ = 0.8f;
  float effects_ = 1.0f;
  bool fullscreen_ = false;
};

PlayerPrefs& playerPrefs();
void installPlayerPrefs(PlayerPrefs* prefs);

}  // namespace rf
