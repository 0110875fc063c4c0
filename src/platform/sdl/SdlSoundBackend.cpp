/*
 * Plays sound events on SDL_mixer channels, with one Voice record per channel to remember what was
 * started there. play() fetches a chunk at the wanted pitch from chunkFor(), takes a channel from
 * pickChannel(), fills its Voice, sets the volume and starts the mixer. stop() and change() later
 * find their channels by the source stored in those records. A Voice is not cleared when its sound
 * ends by itself, so the code asks sounding() before treating a record as current. open() must
 * succeed before addClip(), and clips must be added before they can play.
 */
#include "platform/sdl/SdlSoundBackend.h"

#include <algorithm>
#include <cmath>

namespace rf {

namespace {
constexpr int kChannels = SdlSoundBackend::kMusicChannels + SdlSoundBackend::kEffectChannels;
constexpr float kMinPitch = 0.1f, kMaxPitch = 4.0f;

// Pitches that round to the same step share one copy: 1.0 gives step 50 and 1.5 gives 75. The
// clamp keeps steps within 5 to 200, and a NaN or infinite pitch counts as 1.
int pitchStepOf(float pitch) {
  float p = std::clamp(std::isfinite(pitch) ? pitch : 1.0f, kMinPitch, kMaxPitch);
  return static_cast<int>(std::lround(p / SdlSoundBackend::kPitchStep));
}
}  // namespace

SdlSoundBackend::~SdlSoundBackend() { close(); }

bool SdlSoundBackend::open(std::string* error) {
  if (open_) return true;
  // No changes allowed: the clips are made at this format and SDL converts.
  if (Mix_OpenAudioDevice(kSampleRate, AUDIO_S16SYS, 1, 1024, nullptr, 0) != 0) {
    if (error) *error = Mix_GetError();
    return false;
  }
  Mix_AllocateChannels(kChannels);
  Mix_ReserveChannels(kMusicChannels);
  open_ = true;
  return true;
}

// The order matters: channels are halted first, then chunks are freed while the sample vectors
// they point into still exist, and the device is closed last. A second call finds no clips and a
// closed device.
void SdlSoundBackend::close() {
  if (open_) Mix_HaltChannel(-1);
  for (auto& [id, clip] : clips_)
    for (auto& v : clip.variants)
      if (v->chunk) Mix_FreeChunk(v->chunk);
  clips_.clear();
  if (open_) Mix_CloseAudio();
  open_ = false;
  voices_ = {};
}

void SdlSoundBackend::addClip(ClipId id, const int16_t* samples, size_t count) {
  if (!open_ || id == 0 || count == 0) return;
  Clip& clip = clips_[id];
  for (auto& v : clip.variants)
    if (v->chunk) Mix_FreeChunk(v->chunk);  // halts the channels that play it
  clip.variants.clear();
  auto v = std::make_unique<Variant>();
  // The unpitched samples must be the first variant, because chunkFor() resamples every other
  // pitch from the front one.
  v->pitchStep = pitchStepOf(1);
  v->samples.assign(samples, samples + count);
  // Mix_QuickLoad_RAW does not copy: the chunk points into v->samples, so that vector must not be
  // resized or released while the chunk is in use.
  v->chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(v->samples.data()),
                               static_cast<Uint32>(v->samples.size() * sizeof(int16_t)));
  clip.variants.push_back(std::move(v));
}

bool SdlSoundBackend::hasClip(ClipId id) const { return clips_.count(id) != 0; }

Mix_Chunk* SdlSoundBackend::chunkFor(ClipId id, float pitch) {
  auto it = clips_.find(id);
  if (it == clips_.end() || it->second.variants.empty()) return nullptr;
  Clip& clip = it->second;
  int step = pitchStepOf(pitch);
  for (auto& v : clip.variants)
    if (v->pitchStep == step) return v->chunk;

  // Played faster is shorter: sample i of the copy reads the original at i × pitch.
  const std::vector<int16_t>& src = clip.variants.front()->samples;
  // Uses the rounded step, not the raw pitch, so the copy is right for every pitch sharing it.
  // Step 75 gives p of about 1.5, and 44100 samples shrink to 29400.
  double p = step * static_cast<double>(kPitchStep);
  size_t n = std::max<size_t>(1, static_cast<size_t>(src.size() / p));
  auto v = std::make_unique<Variant>();
  v->pitchStep = step;
  v->samples.resize(n);
  for (size_t i = 0; i < n; ++i) {
    double at = i * p;
    // Both indices stop at the last sample, so the end of the copy blends that sample with itself
    // instead of reading past the source. At p = 1.5, i = 1 reads position 1.5, halfway between
    // samples 1 and 2.
    size_t a = std::min(static_cast<size_t>(at), src.size() - 1);
    size_t b = std::min(a + 1, src.size() - 1);
    double f = at - static_cast<double>(a);
    v->samples[i] = static_cast<int16_t>(std::lround(src[a] * (1 - f) + src[b] * f));
  }
  v->chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(v->samples.data()),
                               static_cast<Uint32>(v->samples.size() * sizeof(int16_t)));
  clip.variants.push_back(std::move(v));
  return clip.variants.back()->chunk;
}

bool SdlSoundBackend::sounding(int channel) const { return open_ && Mix_Playing(channel) != 0; }

// The first pass returns a silent channel if there is one. Only when all in the range sound does
// the second pass compare start numbers, so stale records of ended sounds never enter the
// comparison.
int SdlSoundBackend::pickChannel(bool music, ClipId clip) {
  int first = music ? 0 : kMusicChannels;
  int last = music ? kMusicChannels : kChannels;
  for (int ch = first; ch < last; ++ch)
    if (!sounding(ch)) return ch;
  int sameClip = -1, oldest = first;
  for (int ch = first; ch < last; ++ch) {
    if (voices_[ch].clip == clip && (sameClip < 0 || voices_[ch].started < voices_[sameClip].started))
      sameClip = ch;
    if (voices_[ch].started < voices_[oldest].started) oldest = ch;
  }
  return sameClip >= 0 ? sameClip : oldest;
}

void SdlSoundBackend::applyVolume(int channel) {
  bool music = channel < kMusicChannels;
  // With an event volume of 0.5, music at 0.8 and no ducking, the product is 0.4, which becomes 51
  // of the mixer's 128.
  float v = voices_[channel].volume * (music ? musicVolume_ * musicDuck_ : effectsVolume_);
  Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void SdlSoundBackend::setVolumes(float music, float effects) {
  musicVolume_ = std::clamp(music, 0.0f, 1.0f);
  effectsVolume_ = std::clamp(effects, 0.0f, 1.0f);
  // The values are kept even while closed, since play() applies them to each new voice.
  if (!open_) return;
  for (int ch = 0; ch < kChannels; ++ch) applyVolume(ch);
}

void SdlSoundBackend::setMusicDucked(bool ducked) {
  musicDuck_ = ducked ? kMusicDuck : 1;
  if (!open_) return;
  for (int ch = 0; ch < kMusicChannels; ++ch) applyVolume(ch);
}

void SdlSoundBackend::play(const SoundEvent& e) {
  if (!open_) return;
  bool own = e.kind == SoundEventKind::Play;
  // One-shots skip this and overlap what the source already plays. The halt comes before the clip
  // lookup, so a Play of an unknown clip still silences the old one.
  if (own) {
    // A Play replaces what the source played before.
    for (int ch = 0; ch < kChannels; ++ch)
      if (voices_[ch].own && voices_[ch].source == e.source && sounding(ch)) Mix_HaltChannel(ch);
  }
  Mix_Chunk* chunk = chunkFor(e.clip, e.pitch);
  if (!chunk) return;
  int ch = pickChannel(e.music, e.clip);
  bool loop = own && e.loop;
  Voice& v = voices_[ch];
  // Must be filled in before applyVolume(), which reads the volume from this record. The growing
  // sequence number is what pickChannel() compares to find the oldest.
  v = Voice{e.source, e.clip, own, loop, e.volume, e.pitch, ++sequence_};
  applyVolume(ch);
  if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) v = Voice{};
}

void SdlSoundBackend::stop(const SoundEvent& e) {
  if (!open_) return;
  for (int ch = 0; ch < kChannels; ++ch) {
    // There is no test of own here, so the source's one-shots stop as well.
    if (voices_[ch].source != e.source) continue;
    if (sounding(ch)) Mix_HaltChannel(ch);
    voices_[ch] = Voice{};
  }
}

void SdlSoundBackend::change(const SoundEvent& e) {
  if (!open_) return;
  for (int ch = 0; ch < kChannels; ++ch) {
    Voice& v = voices_[ch];
    if (!v.own || v.source != e.source || !sounding(ch)) continue;
    // A new pitch restarts only a looping voice, and only when the step changes: 1.0 to 1.004
    // stays at step 50. Without a restart v.pitch keeps the pitch the sound was started with.
    bool restart = v.loop != e.loop || (v.loop && pitchStepOf(v.pitch) != pitchStepOf(e.pitch));
    v.volume = e.volume;
    if (!restart) {
      applyVolume(ch);
      continue;
    }
    // SDL_mixer cannot change the speed or the loop count of a playing
    // channel: the clip starts again with the new ones.
    Mix_Chunk* chunk = chunkFor(v.clip, e.pitch);
    v.pitch = e.pitch;
    v.loop = e.loop;
    applyVolume(ch);
    if (chunk) Mix_PlayChannel(ch, chunk, v.loop ? -1 : 0);
  }
}

int SdlSoundBackend::soundingEffects() const {
  int n = 0;
  for (int ch = kMusicChannels; ch < kChannels; ++ch) n += sounding(ch);
  return n;
}

bool SdlSoundBackend::isSounding(ClipId clip) const {
  for (int ch = 0; ch < kChannels; ++ch)
    if (voices_[ch].clip == clip && sounding(ch)) return true;
  return false;
}

}  // namespace rf
