#include "platform/Synth.h"

#include "platform/DataFile.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

namespace rf {

namespace {

using Json = nlohmann::json;

constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------- parsing

std::string inQuotes(std::string_view s) {
  return "'" + std::string(s) + "'";
}

std::string formatNumber(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// Reads values out of the parsed JSON, remembering the first error.
class Reader {
 public:
  explicit Reader(const std::string& file) : file_(file) {}

  bool fail(const std::string& where, const std::string& message) {
    if (error_.empty()) error_ = file_ + ": " + (where.empty() ? "" : where + ": ") + message;
    return false;
  }
  const std::string& error() const { return error_; }

  bool object(const Json& j, const std::string& where) {
    return j.is_object() || fail(where, "expected an object");
  }

  // Every key of obj must be one of the allowed ones.
  bool onlyKeys(const Json& obj, std::initializer_list<std::string_view> allowed, const std::string& where) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
        return fail(where, "unknown key " + inQuotes(it.key()));
    }
    return true;
  }

  // An optional number within [lo, hi].
  bool number(const Json& obj, const char* key, double& out, const std::string& where, double lo, double hi) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    std::string at = join(where, key);
    if (!it->is_number()) return fail(at, "expected a number");
    double v = it->get<double>();
    if (!(v >= lo && v <= hi))
      return fail(
          at, formatNumber(v) + " is out of range (" + formatNumber(lo) + " to " + formatNumber(hi) + ")");
    out = v;
    return true;
  }

  bool integer(const Json& obj, const char* key, int& out, const std::string& where, int lo, int hi) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    std::string at = join(where, key);
    if (!it->is_number_integer()) return fail(at, "expected a whole number");
    long long v = it->get<long long>();
    if (v < lo || v > hi)
      return fail(at, std::to_string(v) + " is out of range (" + std::to_string(lo) + " to " +
                          std::to_string(hi) + ")");
    out = static_cast<int>(v);
    return true;
  }

  bool boolean(const Json& obj, const char* key, bool& out, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (!it->is_boolean()) return fail(join(where, key), "expected true or false");
    out = it->get<bool>();
    return true;
  }

  // A frequency: Hz, or a note name such as "A4".
  bool frequency(const Json& obj, const char* key, double& out, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    std::string at = join(where, key);
    if (it->is_string()) {
      std::string s = it->get<std::string>();
      if (!noteFrequency(s, out))
        return fail(at, "bad note " + inQuotes(s) + " (a note is like C4, F#3 or Bb5)");
      return true;
    }
    if (!it->is_number()) return fail(at, "expected Hz or a note name");
    double v = it->get<double>();
    if (!(v > 0 && v <= 100000))
      return fail(at, formatNumber(v) + " Hz is out of range (above 0, at most 100000)");
    out = v;
    return true;
  }

  static std::string join(const std::string& where, std::string_view key) {
    return where.empty() ? std::string(key) : where + "." + std::string(key);
  }

 private:
  const std::string& file_;
  std::string error_;
};

bool parseWave(std::string_view s, Wave& out) {
  static constexpr std::pair<std::string_view, Wave> kWaves[] = {{"square", Wave::Square},
                                                                 {"triangle", Wave::Triangle},
                                                                 {"saw", Wave::Saw},
                                                                 {"sine", Wave::Sine},
                                                                 {"noise", Wave::Noise}};
  for (auto [name, w] : kWaves)
    if (s == name) {
      out = w;
      return true;
    }
  return false;
}

// The sound-shaping keys shared by effect layers and instruments.
constexpr std::string_view kVoiceKeys[] = {
    "wave",     "duty",         "volume",  "attack",     "decay",    "sustain", "release",   "vibrato",
    "arpeggio", "arpeggioStep", "lowpass", "lowpassEnd", "highpass", "sweep",   "sweepTime", "seed"};

bool readVoiceShape(Reader& r, const Json& j, Voice& v, const std::string& where) {
  if (auto it = j.find("wave"); it != j.end()) {
    if (!it->is_string() || !parseWave(it->get<std::string>(), v.wave))
      return r.fail(Reader::join(where, "wave"),
                    "unknown wave " + inQuotes(it->is_string() ? it->get<std::string>() : it->dump()) +
                        " (square, triangle, saw, sine or noise)");
  } else {
    return r.fail(where, "missing 'wave'");
  }
  Envelope& e = v.envelope;
  double seed = v.seed;
  bool ok = r.number(j, "duty", v.duty, where, 0.01, 0.99) && r.number(j, "volume", v.volume, where, 0, 4) &&
            r.number(j, "attack", e.attack, where, 0, 60) && r.number(j, "decay", e.decay, where, 0, 60) &&
            r.number(j, "sustain", e.sustain, where, 0, 1) &&
            r.number(j, "release", e.release, where, 0, 60) &&
            r.number(j, "arpeggioStep", v.arpeggioStep, where, 0.001, 10) &&
            r.number(j, "lowpass", v.lowpass, where, 0, 30000) &&
            r.number(j, "lowpassEnd", v.lowpassEnd, where, 0, 30000) &&
            r.number(j, "highpass", v.highpass, where, 0, 30000) &&
            r.number(j, "sweepTime", v.sweepTime, where, 0, 600) &&
            r.number(j, "seed", seed, where, 1, 4294967295.0);
  if (!ok) return false;
  v.seed = static_cast<uint32_t>(seed);
  if (v.lowpassEnd > 0 && v.lowpass == 0) return r.fail(Reader::join(where, "lowpassEnd"), "needs 'lowpass'");
  if (auto it = j.find("sweep"); it != j.end()) {
    std::string s = it->is_string() ? it->get<std::string>() : it->dump();
    if (s != "exp" && s != "linear")
      return r.fail(Reader::join(where, "sweep"), "expected 'exp' or 'linear'");
    v.linearSweep = s == "linear";
  }
  if (auto it = j.find("vibrato"); it != j.end()) {
    std::string at = Reader::join(where, "vibrato");
    if (!r.object(*it, at) || !r.onlyKeys(*it, {"rate", "depth", "delay"}, at) ||
        !r.number(*it, "rate", v.vibratoRate, at, 0, 100) ||
        !r.number(*it, "depth", v.vibratoDepth, at, 0, 24) ||
        !r.number(*it, "delay", v.vibratoDelay, at, 0, 60))
      return false;
  }
  if (auto it = j.find("arpeggio"); it != j.end()) {
    std::string at = Reader::join(where, "arpeggio");
    if (!it->is_array() || it->empty()) return r.fail(at, "expected a list of semitone offsets");
    v.arpeggio.clear();
    for (const Json& n : *it) {
      if (!n.is_number()) return r.fail(at, "expected a list of semitone offsets");
      v.arpeggio.push_back(n.get<double>());
    }
  }
  return true;
}

bool readCrush(Reader& r, const Json& root, SoundRecipe& recipe) {
  auto it = root.find("bitcrush");
  if (it == root.end()) return true;
  return r.object(*it, "bitcrush") && r.onlyKeys(*it, {"bits", "rate"}, "bitcrush") &&
         r.integer(*it, "bits", recipe.crushBits, "bitcrush", 2, 15) &&
         r.number(*it, "rate", recipe.crushRate, "bitcrush", 100, 192000);
}

bool parseEffect(Reader& r, const Json& root, SoundRecipe& recipe) {
  if (!r.onlyKeys(root, {"duration", "volume", "loop", "bitcrush", "layers"}, "")) return false;
  if (!root.contains("duration")) return r.fail("", "missing 'duration' (seconds)");
  if (!r.number(root, "duration", recipe.seconds, "", 0.001, 60) ||
      !r.number(root, "volume", recipe.volume, "", 0, 4) || !r.boolean(root, "loop", recipe.loop, "") ||
      !readCrush(r, root, recipe))
    return false;
  auto layers = root.find("layers");
  if (layers == root.end() || !layers->is_array() || layers->empty())
    return r.fail("layers", "expected a list of at least one layer");
  for (size_t i = 0; i < layers->size(); ++i) {
    const Json& l = (*layers)[i];
    std::string where = "layers[" + std::to_string(i) + "]";
    if (!r.object(l, where)) return false;
    for (auto it = l.begin(); it != l.end(); ++it) {
      std::string_view k = it.key();
      bool known = std::find(std::begin(kVoiceKeys), std::end(kVoiceKeys), k) != std::end(kVoiceKeys) ||
                   k == "start" || k == "length" || k == "freq" || k == "freqEnd";
      if (!known) return r.fail(where, "unknown key " + inQuotes(k));
    }
    Voice v;
    v.seed = static_cast<uint32_t>(i + 1) * 2654435761u;
    if (!readVoiceShape(r, l, v, where)) return false;
    if (!l.contains("freq")) {
      if (v.wave != Wave::Noise) return r.fail(where, "missing 'freq'");
      v.frequency = 44100;
    }
    double length = -1;
    if (!r.frequency(l, "freq", v.frequency, where) || !r.frequency(l, "freqEnd", v.frequencyEnd, where) ||
        !r.number(l, "start", v.start, where, 0, 60) || !r.number(l, "length", length, where, 0.001, 60))
      return false;
    if (v.start >= recipe.seconds) return r.fail(Reader::join(where, "start"), "starts after the clip's end");
    if (length < 0) length = recipe.seconds - v.start;
    if (v.start + length > recipe.seconds + 1e-9 && !recipe.loop)
      return r.fail(where, "ends at " + formatNumber(v.start + length) + " s, after the clip's duration " +
                               formatNumber(recipe.seconds) + " s");
    if (v.envelope.release > length) {
      // The default release shortens itself to fit a short layer; a release
      // given in the file must fit.
      if (l.contains("release"))
        return r.fail(Reader::join(where, "release"),
                      "is longer than the layer (" + formatNumber(length) + " s)");
      v.envelope.release = length / 2;
    }
    v.hold = length - v.envelope.release;
    recipe.voices.push_back(std::move(v));
  }
  return true;
}

// ---------------------------------------------------------------- music

struct Instrument {
  Voice shape;
  double transpose = 0;  // semitones
  double gate = 1;       // fraction of a note's length that it is held
  double sweepFrom = 1;  // each note starts at this multiple of its pitch
  double fixed = 0;      // Hz of 'x' notes, 0 if the instrument has none
};

bool parseInstrument(Reader& r, const Json& j, Instrument& out, const std::string& where) {
  if (!r.object(j, where)) return false;
  for (auto it = j.begin(); it != j.end(); ++it) {
    std::string_view k = it.key();
    bool known = std::find(std::begin(kVoiceKeys), std::end(kVoiceKeys), k) != std::end(kVoiceKeys) ||
                 k == "transpose" || k == "gate" || k == "sweepFrom" || k == "freq";
    if (!known) return r.fail(where, "unknown key " + inQuotes(k));
  }
  return readVoiceShape(r, j, out.shape, where) && r.number(j, "transpose", out.transpose, where, -48, 48) &&
         r.number(j, "gate", out.gate, where, 0.01, 1) &&
         r.number(j, "sweepFrom", out.sweepFrom, where, 0.01, 100) &&
         r.frequency(j, "freq", out.fixed, where);
}

// A step of a channel: -1 rest, -2 hold, otherwise a frequency in Hz (0 for
// the instrument's own 'x' pitch).
constexpr double kRest = -1, kHold = -2;

bool parseSteps(Reader& r, const Json& j, std::vector<double>& out, const std::string& where) {
  std::string text;
  if (j.is_string()) {
    text = j.get<std::string>();
  } else if (j.is_array()) {
    for (const Json& part : j) {
      if (!part.is_string()) return r.fail(where, "expected a string of notes or a list of them");
      text += ' ';
      text += part.get<std::string>();
    }
  } else {
    return r.fail(where, "expected a string of notes or a list of them");
  }
  std::istringstream in(text);
  std::string token;
  while (in >> token) {
    if (token == "|") continue;
    int times = 1;  // "TOKEN*N" is the token N times
    if (size_t star = token.find('*'); star != std::string::npos) {
      std::string count = token.substr(star + 1);
      times = count.empty() || count.size() > 3 ||
                      !std::all_of(count.begin(), count.end(),
                                   [](unsigned char ch) { return std::isdigit(ch) != 0; })
                  ? 0
                  : std::stoi(count);
      if (times < 1)
        return r.fail(where, "step " + std::to_string(out.size() + 1) + ": bad repeat " + inQuotes(token) +
                                 " (TOKEN*COUNT, COUNT 1 to 999)");
      token.resize(star);
    }
    double step = 0;
    if (token == ".") {
      step = kRest;
    } else if (token == "-") {
      step = kHold;
    } else if (token == "x") {
      step = 0;
    } else if (!noteFrequency(token, step)) {
      return r.fail(where,
                    "step " + std::to_string(out.size() + 1) + ": bad note " + inQuotes(token) +
                        " (a note like C4, F#3 or Bb5, '.' rest, '-' hold, 'x' the instrument's pitch)");
    }
    out.insert(out.end(), static_cast<size_t>(times), step);
  }
  if (out.empty()) return r.fail(where, "has no steps");
  return true;
}

bool parseMusic(Reader& r, const Json& root, SoundRecipe& recipe) {
  if (!r.onlyKeys(
          root,
          {"tempo", "stepsPerBeat", "volume", "loop", "bitcrush", "instruments", "patterns", "channels"}, ""))
    return false;
  double tempo = 0;
  int stepsPerBeat = 4;
  recipe.loop = true;
  if (!root.contains("tempo")) return r.fail("", "missing 'tempo' (beats per minute)");
  if (!r.number(root, "tempo", tempo, "", 20, 400) ||
      !r.integer(root, "stepsPerBeat", stepsPerBeat, "", 1, 16) ||
      !r.number(root, "volume", recipe.volume, "", 0, 4) || !r.boolean(root, "loop", recipe.loop, "") ||
      !readCrush(r, root, recipe))
    return false;
  double stepSeconds = 60.0 / (tempo * stepsPerBeat);

  std::map<std::string, Instrument, std::less<>> instruments;
  auto inst = root.find("instruments");
  if (inst == root.end() || !inst->is_object() || inst->empty())
    return r.fail("instruments", "expected an object of named instruments");
  for (auto it = inst->begin(); it != inst->end(); ++it) {
    Instrument in;
    if (!parseInstrument(r, it.value(), in, "instruments." + it.key())) return false;
    instruments[it.key()] = std::move(in);
  }

  std::map<std::string, std::vector<double>, std::less<>> patterns;
  if (auto pat = root.find("patterns"); pat != root.end()) {
    if (!r.object(*pat, "patterns")) return false;
    for (auto it = pat->begin(); it != pat->end(); ++it)
      if (!parseSteps(r, it.value(), patterns[it.key()], "patterns." + it.key())) return false;
  }

  auto channels = root.find("channels");
  if (!channels->is_array() || channels->empty())
    return r.fail("channels", "expected a list of at least one channel");
  size_t length = 0;
  uint32_t seed = 1;
  for (size_t c = 0; c < channels->size(); ++c) {
    const Json& ch = (*channels)[c];
    std::string where = "channels[" + std::to_string(c) + "]";
    if (!r.object(ch, where) ||
        !r.onlyKeys(ch, {"instrument", "volume", "transpose", "play", "notes"}, where))
      return false;
    auto in = ch.find("instrument");
    if (in == ch.end() || !in->is_string()) return r.fail(where, "missing 'instrument'");
    auto found = instruments.find(in->get<std::string>());
    if (found == instruments.end())
      return r.fail(Reader::join(where, "instrument"),
                    "unknown instrument " + inQuotes(in->get<std::string>()));
    const Instrument& instrument = found->second;
    double volume = 1, transpose = 0;
    if (!r.number(ch, "volume", volume, where, 0, 4) || !r.number(ch, "transpose", transpose, where, -48, 48))
      return false;

    std::vector<double> steps;
    if (auto notes = ch.find("notes"); notes != ch.end()) {
      if (ch.contains("play")) return r.fail(where, "has both 'notes' and 'play'");
      if (!parseSteps(r, *notes, steps, Reader::join(where, "notes"))) return false;
    } else {
      auto play = ch.find("play");
      std::string at = Reader::join(where, "play");
      if (play == ch.end() || !play->is_array() || play->empty())
        return r.fail(at, "expected a list of pattern names (or 'notes')");
      for (const Json& p : *play) {
        if (!p.is_string()) return r.fail(at, "expected pattern names");
        std::string name = p.get<std::string>();
        int times = 1;
        if (size_t star = name.find('*'); star != std::string::npos) {
          try {
            times = std::stoi(name.substr(star + 1));
          } catch (...) {
            times = 0;
          }
          if (times < 1 || times > 999)
            return r.fail(at, "bad repeat in " + inQuotes(name) + " (NAME*COUNT)");
          name.resize(star);
        }
        auto pattern = patterns.find(name);
        if (pattern == patterns.end()) return r.fail(at, "unknown pattern " + inQuotes(name));
        for (int t = 0; t < times; ++t)
          steps.insert(steps.end(), pattern->second.begin(), pattern->second.end());
      }
    }
    if (c == 0) {
      length = steps.size();
    } else if (steps.size() != length) {
      return r.fail(where, "lasts " + std::to_string(steps.size()) + " steps, channels[0] lasts " +
                               std::to_string(length));
    }

    double shift = std::pow(2.0, (instrument.transpose + transpose) / 12.0);
    for (size_t s = 0; s < steps.size(); ++s) {
      if (steps[s] < 0) continue;
      size_t n = 1;
      while (s + n < steps.size() && steps[s + n] == kHold) ++n;
      double hz = steps[s];
      if (hz == 0) {
        if (instrument.fixed == 0)
          return r.fail(where, "step " + std::to_string(s + 1) + ": 'x' needs the instrument's 'freq'");
        hz = instrument.fixed;
      } else {
        hz *= shift;
      }
      Voice v = instrument.shape;
      v.start = s * stepSeconds;
      v.hold = n * stepSeconds * instrument.gate;
      v.volume *= volume;
      v.frequency = hz * instrument.sweepFrom;
      v.frequencyEnd = instrument.sweepFrom != 1 ? hz : 0;
      v.seed = instrument.shape.seed * 2654435761u + seed++;
      recipe.voices.push_back(std::move(v));
    }
  }
  recipe.seconds = length * stepSeconds;
  return true;
}

// ---------------------------------------------------------------- rendering

struct SineTable {
  static constexpr int kSize = 2048;
  std::array<float, kSize + 1> v;
  SineTable() {
    for (int i = 0; i <= kSize; ++i) v[i] = static_cast<float>(std::sin(2 * kPi * i / kSize));
  }
  float at(double phase) const {  // phase in [0, 1)
    double x = phase * kSize;
    int i = static_cast<int>(x);
    float f = static_cast<float>(x - i);
    return v[i] + (v[i + 1] - v[i]) * f;
  }
};

const SineTable& sineTable() {
  static const SineTable t;
  return t;
}

// Band-limited step correction for the square and saw edges.
inline double polyBlep(double t, double dt) {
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
  if (t >= hold) {
    if (e.release <= 0) return 0;
    return std::max(0.0, holdLevel * (1 - (t - hold) / e.release));
  }
  if (t < e.attack) return t / e.attack;
  t -= e.attack;
  if (t < e.decay) return 1 - (1 - e.sustain) * (t / e.decay);
  return e.sustain;
}

struct VoiceState {
  double phase = 0, lp = 0, hpLow = 0;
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
      if (!wrap) return;
      at -= total;
    }
    double phase = st.phase, s;
    if constexpr (W == Wave::Square) {
      double q = phase - v.duty;
      if (q < 0) q += 1;
      s = (phase < v.duty ? 1.0 : -1.0) + polyBlep(phase, dt) - polyBlep(q, dt);
    } else if constexpr (W == Wave::Saw) {
      s = 2 * phase - 1 - polyBlep(phase, dt);
    } else if constexpr (W == Wave::Triangle) {
      s = 1 - 4 * std::abs(phase - 0.5);
    } else if constexpr (W == Wave::Sine) {
      s = sine.at(phase);
    } else {
      s = st.held;
    }
    phase += dt;
    if (phase >= 1) {
      phase -= 1;
      if constexpr (W == Wave::Noise) {
        st.noise ^= st.noise << 13;
        st.noise ^= st.noise >> 17;
        st.noise ^= st.noise << 5;
        st.held = static_cast<float>(static_cast<int32_t>(st.noise) / 2147483648.0);
      }
    }
    st.phase = phase;
    if (lowpass) s = st.lp += lpA * (s - st.lp);
    if (highpass) {
      st.hpLow += hpA * (s - st.hpLow);
      s -= st.hpLow;
    }
    if (write) out[at] += static_cast<float>(s * g);
  }
}

void renderVoice(const Voice& v, std::vector<float>& out, int sampleRate, bool wrap) {
  const double sr = sampleRate;
  const size_t total = out.size();
  if (total == 0) return;
  const size_t first = static_cast<size_t>(std::llround(v.start * sr));
  const size_t count = static_cast<size_t>(std::ceil((v.hold + v.envelope.release) * sr));
  const double voiceSeconds = v.hold + v.envelope.release;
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
  for (size_t pass = warm ? 0 : 1; pass < 2; ++pass) {
    const size_t length = pass == 0 ? warm : count;
    for (size_t i = 0; i < length; i += kBlock) {
      if (!wrap && first + i >= total) break;
      const size_t n = std::min(kBlock, length - i);
      const double t = i / sr;
      double f = v.frequency;
      if (v.frequencyEnd > 0) {
        double k = std::min(t / sweepTime, 1.0);
        f = v.linearSweep ? v.frequency + (v.frequencyEnd - v.frequency) * k
                          : v.frequency * std::pow(v.frequencyEnd / v.frequency, k);
      }
      double semis = 0;
      if (!v.arpeggio.empty())
        semis += v.arpeggio[static_cast<size_t>(t / v.arpeggioStep) % v.arpeggio.size()];
      if (v.vibratoDepth > 0 && t >= v.vibratoDelay) {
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
        lpA = 1 - std::exp(-2 * kPi * cut / sr);
      }
      if (v.highpass > 0) hpA = 1 - std::exp(-2 * kPi * v.highpass / sr);
      const double g0 = envelopeAt(v.envelope, t, v.hold, holdLevel) * v.volume;
      // The gain runs linearly to the envelope's value at the block's last sample.
      const double g1 = envelopeAt(v.envelope, (i + n - 1) / sr, v.hold, holdLevel) * v.volume;
      const double dg = n > 1 ? (g1 - g0) / static_cast<double>(n - 1) : 0;
      const size_t at = (first + i) % total;
      const bool write = pass == 1;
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

bool noteFrequency(std::string_view name, double& hz) {
  static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  if (name.size() < 2 || name.size() > 4) return false;
  char letter = name[0];
  if (letter < 'A' || letter > 'G') return false;
  int semi = kSemitone[letter - 'A'];
  size_t i = 1;
  if (name[i] == '#') {
    ++semi;
    ++i;
  } else if (name[i] == 'b') {
    --semi;
    ++i;
  }
  if (i == name.size()) return false;
  int octave = 0;
  bool negative = name[i] == '-';
  if (negative) ++i;
  if (i + 1 != name.size() || name[i] < '0' || name[i] > '9') return false;
  octave = (name[i] - '0') * (negative ? -1 : 1);
  int midi = (octave + 1) * 12 + semi;
  hz = 440.0 * std::exp2((midi - 69) / 12.0);
  return true;
}

bool parseSound(std::string_view text, const std::string& fileName, SoundRecipe& out, std::string& error) {
  Json root;
  try {
    root = Json::parse(text.begin(), text.end(), nullptr, true, true);
  } catch (const Json::parse_error& e) {
    size_t byte = std::min<size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
    int line = 1, column = 1;
    for (size_t i = 0; i < byte; ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    std::string what = e.what();
    size_t cut = what.find("syntax error");
    error = fileName + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " +
            (cut == std::string::npos ? what : what.substr(cut));
    return false;
  }
  Reader r(fileName);
  SoundRecipe recipe;
  bool ok = r.object(root, "") &&
            (root.contains("channels") ? parseMusic(r, root, recipe) : parseEffect(r, root, recipe));
  if (!ok) {
    error = r.error();
    return false;
  }
  out = std::move(recipe);
  return true;
}

Pcm renderSound(const SoundRecipe& recipe, int sampleRate) {
  Pcm pcm;
  pcm.sampleRate = sampleRate;
  pcm.loop = recipe.loop;
  size_t n = static_cast<size_t>(std::llround(recipe.seconds * sampleRate));
  std::vector<float> mix(n, 0.0f);
  for (const Voice& v : recipe.voices) renderVoice(v, mix, sampleRate, recipe.loop);

  const double crushStep = recipe.crushRate > 0 ? std::min(recipe.crushRate / sampleRate, 1.0) : 1.0;
  const double levels = recipe.crushBits > 0 ? std::exp2(recipe.crushBits - 1) : 0;
  double crushPhase = 1;
  float crushHeld = 0;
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
  if (!readTextFile(path, text, error) || !parseSound(text, path, recipe, error)) return false;
  out = renderSound(recipe, sampleRate);
  return true;
}

bool SoundCatalogue::load(const std::string& assetRoot, std::string& error, int sampleRate) {
  if (loaded_ && assetRoot == root_) {
    error = firstError_;
    return firstResult_;
  }
  for (auto it = clips_.begin(); it != clips_.end();)
    it = it->second.fromFile ? clips_.erase(it) : std::next(it);

  std::filesystem::path dir = std::filesystem::path(assetRoot) / "sound";
  std::vector<std::string> errors;
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec), end;
  if (ec) errors.push_back(dir.string() + ": cannot list the folder: " + ec.message());
  for (; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
  std::sort(files.begin(), files.end());

  // Files are independent: synthesize them on a few threads (the music
  // tracks are most of the work), then keep the results in file order.
  struct Result {
    Pcm pcm;
    std::string error;
    bool ok = false;
  };
  std::vector<Result> results(files.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < files.size();)
      results[i].ok = synthesizeFile(files[i].string(), results[i].pcm, results[i].error, sampleRate);
  };
  size_t workers = std::min<size_t>(files.size(), std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
  std::vector<std::thread> threads;
  for (size_t w = 1; w < workers; ++w) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < files.size(); ++i) {
    if (results[i].ok)
      clips_[files[i].stem().string()] = Entry{std::move(results[i].pcm), true};
    else
      errors.push_back(results[i].error);
  }
  root_ = assetRoot;
  loaded_ = true;
  firstResult_ = errors.empty();
  firstError_ = joinLines(errors);
  error = firstError_;
  return firstResult_;
}

const Pcm* SoundCatalogue::getClip(std::string_view name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : &it->second.pcm;
}

std::vector<std::string> SoundCatalogue::names() const {
  std::vector<std::string> out;
  out.reserve(clips_.size());
  for (const auto& [name, entry] : clips_) out.push_back(name);
  return out;
}

void SoundCatalogue::add(std::string name, Pcm pcm) {
  clips_[std::move(name)] = Entry{std::move(pcm), false};
}

}  // namespace rf
