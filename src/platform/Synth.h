#pragma once
// Sounds: every clip of the game is a short description in
// assets/sound/NAME.json, synthesized into PCM at start-up. There are no
// sample files. The format is in docs/sound-format.md.
//
// A description is either an effect (layered oscillators, each with its own
// pitch sweep, envelope and filter) or a piece of music (note patterns played
// by instruments on channels, looping). Both become a SoundRecipe, a flat list
// of voices, which renderSound() mixes into one mono 16-bit clip.
//
// Nothing here plays sound: the desktop back end turns each Pcm into a mixer
// chunk, and the logic names clips through ClipCatalogue (Sound.h). Parsing
// (SynthParser.cpp) and rendering run once, before the first frame; a loaded
// ClipStore is read-only and may then be read from any thread.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AssetStore.h"

namespace rf {

// A rendered clip: mono, signed 16-bit samples.
struct Pcm {
  int sampleRate = 44100;
  std::vector<int16_t> samples;
  bool loop = false;  // meant to repeat (music, engine hum); the end joins the start without a click

  double seconds() const { return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0; }
};

enum class Wave : uint8_t { Square, Triangle, Saw, Sine, Noise };

// Attack, decay and release in seconds; sustain is a level from 0 to 1. The
// level rises from 0 to 1 over the attack, falls to sustain over the decay,
// holds while the voice is held and falls to 0 over the release.
struct Envelope {
  double attack = 0.005, decay = 0.05, sustain = 0.7, release = 0.05;
};

// One oscillator sounding once: a layer of an effect, or a note of music.
struct Voice {
  Wave wave = Wave::Square;
  double duty = 0.5;  // square: the fraction of the period spent high
  double start = 0;   // seconds from the start of the clip
  double hold = 0;    // seconds held before the release starts
  Envelope envelope;
  double volume = 1;

  // Pitch in Hz (for noise: new random values per second). It glides from
  // frequency to frequencyEnd over sweepTime seconds from the start and then
  // stays; exponentially (equal steps of pitch) unless linearSweep.
  // frequencyEnd 0 means no glide; sweepTime 0 means the whole voice.
  double frequency = 440;
  double frequencyEnd = 0;
  double sweepTime = 0;
  bool linearSweep = false;

  // Vibrato: depth in semitones, rate in Hz, starting after delay seconds.
  double vibratoRate = 0, vibratoDepth = 0, vibratoDelay = 0;
  // Arpeggio: semitone offsets stepped through every arpeggioStep seconds,
  // repeating (the classic chip chord, or a two-note coin chime).
  std::vector<double> arpeggio;
  double arpeggioStep = 0.05;

  // One-pole filters, cut-off in Hz, 0 for none. The low-pass may glide from
  // lowpass to lowpassEnd over the whole voice; the high-pass thins noise
  // into hats and hiss.
  double lowpass = 0, lowpassEnd = 0;
  double highpass = 0;

  uint32_t seed = 1;  // noise sequence

  double end() const { return start + hold + envelope.release; }
};

// What renderSound() makes a clip of.
struct SoundRecipe {
  double seconds = 0;    // length of the clip
  double volume = 1;     // applied to the mix
  bool loop = false;     // voices ringing past the end wrap to the start
  int crushBits = 0;     // bit-crush: 0, or 2..15 bits of resolution
  double crushRate = 0;  // bit-crush: samples per second kept, 0 for all
  std::vector<Voice> voices;
};

// Parses a sound description. fileName only labels errors. On failure returns
// false and sets error to one line: "FILE:LINE:COLUMN: message" for broken
// JSON, "FILE: WHERE: message" for a wrong value (WHERE is a path such as
// layers[2].wave or patterns.verse step 5).
bool parseSound(std::string_view text, const std::string& fileName, SoundRecipe& out, std::string& error);

// Mixes the voices into a clip of round(seconds × sampleRate) samples. The
// mix is scaled by volume, bit-crushed if asked, then passes a soft limiter
// that leaves everything below 0.9 of full scale untouched and never clips;
// a clip that does not loop fades in over its first 2 ms and out over its
// last 5 ms, so it starts and ends in silence.
Pcm renderSound(const SoundRecipe& recipe, int sampleRate = 44100);

// Reads, parses and renders one file.
bool synthesizeFile(const std::string& path, Pcm& out, std::string& error, int sampleRate = 44100);

// The note name "C4", "F#3" or "Bb5" as a frequency (A4 = 440 Hz, equal
// temperament); false for anything else.
bool noteFrequency(std::string_view name, double& hz);

// Every clip of one asset folder, synthesized once at start-up: the sound
// behind the names of ClipCatalogue (Sound.h).
class ClipStore : public AssetStore<Pcm> {
 public:
  // Synthesizes every <assetRoot>/sound/*.json, the clip's name being the
  // file's stem (see AssetStore::loadFolder for a second call and for
  // errors). Files are synthesized on up to four threads that end before
  // load() returns.
  bool load(const std::string& assetRoot, std::string& error, int sampleRate = 44100);
};

}  // namespace rf
