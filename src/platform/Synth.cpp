/*
 * Renders sound recipes to 16-bit samples. renderSound() adds the voices into one float mix, then
 * applies volume, crushing, a soft limit and fades before converting. For each voice,
 * renderVoice() works out pitch, filters and gain once per block of 16 samples, and renderBlock()
 * runs the oscillator and filters sample by sample, carrying its state from block to block.
 * synthesizeFile() does this for one recipe file, and ClipStore::load() for a folder on several
 * threads, which share only the constant sine table and a job counter.
 */
#include "platform/Synth.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <thread>

#include "platform/JsonReader.h"
#include "platform/Toolchain.h"

namespace rf {

namespace {

constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------- rendering

struct SineTable {
  static constexpr int kSize = 2048;
  // One entry more than a cycle, so that interpolating from the last step can read v[i + 1]
  // without wrapping.
  std::array<float, kSize + 1> v;
  SineTable() {
    for (int i = 0; i <= kSize; ++i) v[i] = static_cast<float>(std::sin(2 * kPi * i / kSize));
  }
  float at(double phase) const {  // phase in [0, 1)
    // Phase 0.3 gives x = 614.4, so the result lies 0.4 of the way from entry 614 to 615. A phase
    // of 1 would read past the table.
    double x = phase * kSize;
    int i = static_cast<int>(x);
    float f = static_cast<float>(x - i);
    return v[i] + (v[i + 1] - v[i]) * f;
  }
};

const SineTable& sineTable() {
  // Worker threads may get here together; the language guarantees that a function's static is
  // initialised once.
  static const SineTable t;
  return t;
}

// Band-limited step correction for the square and saw edges.
inline double polyBlep(double t, double dt) {
  // t is the phase since the edge and dt the phase step per sample; only samples within one step
  // of the edge are changed. With dt 0.1, phase 0.05 gives -0.25 and phase 0.95 gives 0.25. A dt
  // of 0 enters neither branch, so nothing is divided by it.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

inline double envelopeAt(const Envelope& e, double t, double hold, double holdLevel) {
  // Release falls from the level reached at the end of the hold, not from sustain. With attack
  // 0.1, hold 0.05 and release 0.2, it starts at 0.5 and is at 0.25 when t is 0.15.
  if (t >= hold) {
    if (e.release <= 0) return 0;
    return std::max(0.0, holdLevel * (1 - (t - hold) / e.release));
  }
  // A zero attack or decay fails its comparison, which also avoids the division by zero.
  if (t < e.attack) return t / e.attack;
  t -= e.attack;
  if (t < e.decay) return 1 - (1 - e.sustain) * (t / e.decay);
  return e.sustain;
}

struct VoiceState {
  double phase = 0, lp = 0, hpLow = 0;
  // Must not be 0: the shifts and xors in renderBlock() would then yield 0 for ever.
  uint32_t noise = 1;
  float held = 0;
};

// Runs one block of samples of one wave, adding gain × sample into out from
// index `at` (wrapping at total when wrap); the gain moves linearly from g0 by
// dg per sample. write false runs the state without writing.
template <Wave W>
void renderBlock(VoiceState& st, const Voice& v, double dt, double lpA, double hpA, double g0, double dg,
                 float* out, size_t at, size_t total, size_t n, bool wrap, bool write) {
  const SineTable& sine = sineTable();
  const bool lowpass = v.lowpass > 0, highpass = v.highpass > 0;
  double g = g0;
  for (size_t j = 0; j < n; ++j, ++at, g += dg) {
    if (at >= total) {
      // Later samples would also lie past the end, so the voice is cut here.
      if (!wrap) return;
      at -= total;
    }
    double phase = st.phase, s;
    if constexpr (W == Wave::Square) {
      // q is the phase counted from the falling edge at duty, wrapped into 0..1: duty 0.25 and
      // phase 0.1 give 0.85. The rising edge is corrected at phase, the falling one at q with the
      // opposite sign.
      double q = phase - v.duty;
      if (q < 0) q += 1;
      s = (phase < v.duty ? 1.0 : -1.0) + polyBlep(phase, dt) - polyBlep(q, dt);
    } else if constexpr (W == Wave::Saw) {
      s = 2 * phase - 1 - polyBlep(phase, dt);
    } else if constexpr (W == Wave::Triangle) {
      // Runs from -1 at phase 0 to 1 at 0.5 and back. It has no jump, so it needs no step
      // correction.
      s = 1 - 4 * std::abs(phase - 0.5);
    } else if constexpr (W == Wave::Sine) {
      s = sine.at(phase);
    } else {
      s = st.held;
    }
    phase += dt;
    // One subtraction is enough because the caller limits dt to 1.
    if (phase >= 1) {
      phase -= 1;
      if constexpr (W == Wave::Noise) {
        // Noise draws a new value once per cycle and holds it in between, so the voice's frequency
        // sets how fast the noise changes.
        st.noise ^= st.noise << 13;
        st.noise ^= st.noise >> 17;
        st.noise ^= st.noise << 5;
        st.held = static_cast<float>(static_cast<int32_t>(st.noise) / 2147483648.0);
      }
    }
    st.phase = phase;
    if (lowpass) s = st.lp += lpA * (s - st.lp);
    if (highpass) {
      // The high-pass tracks the slow part of the signal and subtracts it.
      st.hpLow += hpA * (s - st.hpLow);
      s -= st.hpLow;
    }
    if (write) out[at] += static_cast<float>(s * g);
  }
}

void renderVoice(const Voice& v, std::vector<float>& out, int sampleRate, bool wrap) {
  const double sr = sampleRate;
  const size_t total = out.size();
  // Also protects the modulo by total below.
  if (total == 0) return;
  const size_t first = static_cast<size_t>(std::llround(v.start * sr));
  const size_t count = static_cast<size_t>(std::ceil((v.hold + v.envelope.release) * sr));
  const double voiceSeconds = v.hold + v.envelope.release;
  // With the hold pushed out to 1e300 the release branch is not taken, so this is the attack,
  // decay or sustain level at the moment the hold ends.
  const double holdLevel = envelopeAt(v.envelope, v.hold, 1e300, 0);
  const double sweepTime = v.sweepTime > 0 ? v.sweepTime : voiceSeconds;
  const SineTable& sine = sineTable();
  constexpr size_t kBlock = 16;  // samples between updates of pitch, filters and envelope

  VoiceState st;
  st.noise = v.seed ? v.seed : 1;
  // A voice that drones through a whole loop runs one loop silently first, so
  // that its oscillator and filters are already settled where the loop starts
  // and the end joins the start.
  const size_t warm = wrap && first == 0 && count >= total ? total : 0;
  // Pass 0 is the silent run and is skipped when warm is 0. Both passes share st, which is how the
  // settled state reaches the audible one.
  for (size_t pass = warm ? 0 : 1; pass < 2; ++pass) {
    const size_t length = pass == 0 ? warm : count;
    for (size_t i = 0; i < length; i += kBlock) {
      if (!wrap && first + i >= total) break;
      const size_t n = std::min(kBlock, length - i);
      const double t = i / sr;
      double f = v.frequency;
      if (v.frequencyEnd > 0) {
        double k = std::min(t / sweepTime, 1.0);
        // The default sweep moves by equal ratios: from 200 to 800 it is at 400 halfway, where the
        // linear one is at 500.
        f = v.linearSweep ? v.frequency + (v.frequencyEnd - v.frequency) * k
                          : v.frequency * std::pow(v.frequencyEnd / v.frequency, k);
      }
      double semis = 0;
      // The list repeats: steps of 0, 4 and 7 semitones lasting 0.1 s each give, at 0.45 s, index
      // 4 % 3 = 1, so 4 semitones.
      if (!v.arpeggio.empty())
        semis += v.arpeggio[static_cast<size_t>(t / v.arpeggioStep) % v.arpeggio.size()];
      if (v.vibratoDepth > 0 && t >= v.vibratoDelay) {
        // Counted from the end of the delay, so the vibrato begins at zero and the pitch does not
        // jump.
        double p = (t - v.vibratoDelay) * v.vibratoRate;
        semis += v.vibratoDepth * sine.at(p - std::floor(p));
      }
      if (semis != 0) f *= std::exp2(semis / 12);
      const double dt = std::min(f / sr, 1.0);
      double lpA = 0, hpA = 0;
      if (v.lowpass > 0) {
        double cut = v.lowpassEnd > 0
                         ? v.lowpass + (v.lowpassEnd - v.lowpass) * std::min(t / voiceSeconds, 1.0)
                         : v.lowpass;
        // Turns the cutoff into a smoothing factor between 0 and 1; a higher cutoff follows the
        // input more closely.
        lpA = 1 - std::exp(-2 * kPi * cut / sr);
      }
      if (v.highpass > 0) hpA = 1 - std::exp(-2 * kPi * v.highpass / sr);
      const double g0 = envelopeAt(v.envelope, t, v.hold, holdLevel) * v.volume;
      // The gain runs linearly to the envelope's value at the block's last sample.
      const double g1 = envelopeAt(v.envelope, (i + n - 1) / sr, v.hold, holdLevel) * v.volume;
      // A last block of one sample has no slope, and n - 1 would be 0.
      const double dg = n > 1 ? (g1 - g0) / static_cast<double>(n - 1) : 0;
      // Lets a looping voice longer than the loop continue at its start, adding to what is there.
      const size_t at = (first + i) % total;
      const bool write = pass == 1;
      // The wave is chosen once per block, so the sample loop has no such branch.
      switch (v.wave) {
        case Wave::Square:
          renderBlock<Wave::Square>(st, v, dt, lpA, hpA, g0, dg, out.data(), at, total, n, wrap, write);
          break;
        case Wave::Saw:
          renderBlock<Wave::Saw>(st, v, dt, lpA, hpA, g0, dg, out.data(), at, total, n, wrap, write);
          break;
        case Wave::Triangle:
          renderBlock<Wave::Triangle>(st, v, dt, lpA, hpA, g0, dg, out.data(), at, total, n, wrap, write);
          break;
        case Wave::Sine:
          renderBlock<Wave::Sine>(st, v, dt, lpA, hpA, g0, dg, out.data(), at, total, n, wrap, write);
          break;
        case Wave::Noise:
          renderBlock<Wave::Noise>(st, v, dt, lpA, hpA, g0, dg, out.data(), at, total, n, wrap, write);
          break;
      }
    }
  }
}

}  // namespace

Pcm renderSound(const SoundRecipe& recipe, int sampleRate) {
  Pcm pcm;
  pcm.sampleRate = sampleRate;
  pcm.loop = recipe.loop;
  size_t n = static_cast<size_t>(std::llround(recipe.seconds * sampleRate));
  std::vector<float> mix(n, 0.0f);
  for (const Voice& v : recipe.voices) renderVoice(v, mix, sampleRate, recipe.loop);

  // Phase step of the sample-and-hold: a crushRate of 11025 at 44100 gives 0.25, so about every
  // fourth sample is taken. At 1 or more the hold is skipped.
  const double crushStep = recipe.crushRate > 0 ? std::min(recipe.crushRate / sampleRate, 1.0) : 1.0;
  // Steps per unit of amplitude: 4 bits give 8, so 0.3 becomes round(2.4) / 8 = 0.25.
  const double levels = recipe.crushBits > 0 ? std::exp2(recipe.crushBits - 1) : 0;
  // Starts full so that the first sample is taken at once, not the initial 0.
  double crushPhase = 1;
  float crushHeld = 0;
  // Fades of 2 ms in and 5 ms out, 88 and 220 samples at 44100, avoid clicks at the ends. Loops
  // get none, as they would dip at every repeat.
  const size_t fadeIn = recipe.loop ? 0 : std::min<size_t>(n, sampleRate / 500);
  const size_t fadeOut = recipe.loop ? 0 : std::min<size_t>(n, sampleRate / 200);

  pcm.samples.resize(n);
  for (size_t i = 0; i < n; ++i) {
    double x = mix[i] * recipe.volume;
    if (crushStep < 1) {
      crushPhase += crushStep;
      if (crushPhase >= 1) {
        crushPhase -= 1;
        crushHeld = static_cast<float>(x);
      }
      x = crushHeld;
    }
    if (levels > 0) x = std::round(x * levels) / levels;
    // Soft knee above 0.9: never reaches full scale.
    double a = std::abs(x);
    // The curve leaves 0.9 with slope 1, so there is no kink, and levels off at 0.9999: an input
    // of 1 becomes about 0.976. This keeps the conversion below within 16 bits.
    if (a > 0.9) x = std::copysign(0.9 + 0.0999 * std::tanh((a - 0.9) / 0.0999), x);
    if (i < fadeIn) x *= static_cast<double>(i) / fadeIn;
    if (n - 1 - i < fadeOut) x *= static_cast<double>(n - 1 - i) / fadeOut;
    pcm.samples[i] = static_cast<int16_t>(std::lround(x * 32767));
  }
  return pcm;
}

bool synthesizeFile(const std::string& path, Pcm& out, std::string& error, int sampleRate) {
  std::string text;
  SoundRecipe recipe;
  // Parsing runs only if reading succeeded, and out is left untouched when either fails.
  if (!readTextFile(path, text, error) || !parseSound(text, path, recipe, error)) return false;
  out = renderSound(recipe, sampleRate);
  return true;
}

namespace {
// A few, where there are threads at all.
unsigned soundThreads() { return kHasThreads ? std::clamp(std::thread::hardware_concurrency(), 1u, 4u) : 1u; }
}  // namespace

bool ClipStore::load(const std::string& assetRoot, std::string& error, int sampleRate) {
  return loadFolder(assetRoot, "sound", ".json", error,
                    [sampleRate](const std::filesystem::path&,
                                 const std::vector<std::filesystem::path>& files, std::vector<std::string>&) {
                      // Files are independent: synthesize them on a few threads
                      // (the music tracks are most of the work).
                      std::vector<Built> built(files.size());
                      // Each fetch_add hands an index to just one thread, so each element of built
                      // has a single writer and needs no lock. The vector has its full size
                      // beforehand and does not move.
                      std::atomic<size_t> next{0};
                      auto work = [&] {
                        for (size_t i; (i = next.fetch_add(1)) < files.size();)
                          built[i].ok =
                              synthesizeFile(files[i].string(), built[i].asset, built[i].error, sampleRate);
                      };
                      size_t workers = std::min<size_t>(files.size(), soundThreads());
                      std::vector<std::thread> threads;
                      // Starts at 1 because the calling thread is a worker too; with one worker no
                      // thread is created.
                      for (size_t w = 1; w < workers; ++w) threads.emplace_back(work);
                      work();
                      // The threads hold references to locals of this function, so all must end
                      // before it returns.
                      for (std::thread& t : threads) t.join();
                      return built;
                    });
}

}  // namespace rf
