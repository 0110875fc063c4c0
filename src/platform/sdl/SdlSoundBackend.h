#pragma once
// The desktop sound back end: what sound sources do, played with SDL_mixer.
//
// Clips are mono 16-bit PCM at 44.1 kHz (the synthesizer's output), handed
// over once at start-up with addClip(); the device is opened at exactly that
// format, SDL converting to whatever the hardware wants. Effects share
// kEffectChannels mixing channels; when all of them sound, a new effect takes
// the channel of the oldest sound of the same clip, and only when that clip
// is not sounding the oldest sound of all, so a burst of shots recycles shots
// and never silences a coin. Sources marked music play on kMusicChannels
// channels of their own, at the music volume.
//
// Pitch plays a resampled copy of the clip, made the first time a clip is
// played at a pitch (pitches are rounded to steps of kPitchStep) and kept.
//
// Without a sound device open() fails and the back end stays silent; the
// caller keeps the recording back end installed then. Everything runs on the
// logic thread; SDL_mixer mixes on its own.

#include <SDL_mixer.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Sound.h"

namespace rf {

class SdlSoundBackend final : public SoundBackend {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr int kEffectChannels = 32;
  static constexpr int kMusicChannels = 2;
  static constexpr float kPitchStep = 0.02f;

  SdlSoundBackend() = default;
  ~SdlSoundBackend() override;
  SdlSoundBackend(const SdlSoundBackend&) = delete;
  SdlSoundBackend& operator=(const SdlSoundBackend&) = delete;

  // Opens the audio device (the SDL audio subsystem must be initialised).
  // False, with SDL's reason in *error, when there is none.
  bool open(std::string* error = nullptr);
  bool isOpen() const { return open_; }
  void close();

  // The samples of a clip, mono at kSampleRate. Copied; replaces an earlier
  // clip of the same id. Call between frames.
  void addClip(ClipId clip, const int16_t* samples, size_t count);
  bool hasClip(ClipId clip) const;

  // 0..1 each; applies to what plays now too.
  void setVolumes(float music, float effects);

  void play(const SoundEvent& event) override;
  void stop(const SoundEvent& event) override;
  void change(const SoundEvent& event) override;
  void setMusicDucked(bool ducked) override;

  // For tests: effect channels sounding, and whether a clip sounds anywhere.
  int soundingEffects() const;
  bool isSounding(ClipId clip) const;

 private:
  struct Variant {
    int pitchStep = 0;  // pitch / kPitchStep, rounded
    std::vector<int16_t> samples;
    Mix_Chunk* chunk = nullptr;
  };
  struct Clip {
    std::vector<std::unique_ptr<Variant>> variants;  // the first one is at pitch 1
  };
  // What a mixing channel plays, as far as this back end knows.
  struct Voice {
    SoundSourceId source;
    ClipId clip = 0;
    bool own = false;  // the source's own clip (not a one-shot)
    bool loop = false;
    float volume = 1;  // the event's, before the music or effects volume
    float pitch = 1;
    uint64_t started = 0;
  };

  Mix_Chunk* chunkFor(ClipId clip, float pitch);
  int pickChannel(bool music, ClipId clip);
  bool sounding(int channel) const;
  void applyVolume(int channel);

  bool open_ = false;
  std::unordered_map<ClipId, Clip> clips_;
  std::array<Voice, kMusicChannels + kEffectChannels> voices_{};  // music channels first
  uint64_t sequence_ = 0;
  float musicVolume_ = 0.8f, effectsVolume_ = 1.0f;
  float musicDuck_ = 1;  // kMusicDuck while the game is paused
};

}  // namespace rf
