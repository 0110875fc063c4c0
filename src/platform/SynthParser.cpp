/*
 * Turns the JSON of one sound into a SoundRecipe or a one-line error. parseSound takes the music
 * path if the root has 'channels', otherwise the effect path. Both read the oscillator keys
 * through readVoiceShape and append Voices: an effect gives one per layer, music one per sounded
 * note, once pattern names are expanded into steps. A failed check returns false, which callers
 * pass straight up while the message waits in the shared Reader for parseSound to fetch. Defaults
 * must be in place before a key is read, because an absent key leaves its variable alone.
 */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/JsonReader.h"
#include "platform/Synth.h"

// The sound description format (docs/sound-format.md): effects and music
// into a SoundRecipe.

namespace rf {

namespace {

using Json = nlohmann::json;
using Reader = JsonReader<Json>;

// A frequency: Hz, or a note name such as "A4". Absent leaves out as it is.
bool frequency(Reader& r, const Json& obj, const char* key, double& out, const std::string& where) {
  // out is written only on success, so callers can preset a default: 0 stands for "not given" in
  // freqEnd and in an instrument's freq.
  auto it = obj.find(key);
  if (it == obj.end()) return true;
  std::string at = jsonPath(where, key);
  if (it->is_string()) {
    std::string s = it->get<std::string>();
    if (!noteFrequency(s, out))
      return r.fail(at, "bad note " + inQuotes(s) + " (a note is like C4, F#3 or Bb5)");
    return true;
  }
  if (!it->is_number()) return r.fail(at, "expected Hz or a note name");
  double hz = 0;
  if (!r.number(*it, at, 0, 100000, hz)) return false;
  // The range check above lets 0 through, but 0 means "no glide" or "no pitch" elsewhere, so a
  // written 0 is refused here.
  if (hz <= 0) return r.fail(at, "0 Hz is out of range (above 0, at most 100000)");
  out = hz;
  return true;
}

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

// The keys of an effect layer or an instrument: the voice keys and its own.
bool onlyVoiceKeys(Reader& r, const Json& obj, std::initializer_list<std::string_view> own,
                   const std::string& where) {
  // The permitted keys depend on the caller: a layer has start and length, while an instrument
  // takes its timing from the steps. Anything outside the joined list fails, so a misspelt key is
  // reported instead of silently leaving a default.
  std::vector<std::string_view> known(std::begin(kVoiceKeys), std::end(kVoiceKeys));
  known.insert(known.end(), own.begin(), own.end());
  for (auto it = obj.begin(); it != obj.end(); ++it)
    if (std::find(known.begin(), known.end(), it.key()) == known.end())
      return r.unknownKey(jsonPath(where, it.key()), known);
  return true;
}

// Overwrites only the fields whose keys are present, so v must arrive with its defaults set,
// including the seed. 'wave' alone is mandatory. Pitch, start and hold are left to the callers,
// because layers and notes derive them differently.
bool readVoiceShape(Reader& r, const Json& j, Voice& v, const std::string& where) {
  if (auto it = j.find("wave"); it != j.end()) {
    if (!it->is_string() || !parseWave(it->get<std::string>(), v.wave))
      return r.fail(jsonPath(where, "wave"),
                    "unknown wave " + inQuotes(it->is_string() ? it->get<std::string>() : it->dump()) +
                        " (square, triangle, saw, sine or noise)");
  } else {
    return r.fail(where, "missing 'wave'");
  }
  Envelope& e = v.envelope;
  // The seed is read as a double, which holds every 32-bit integer exactly. The upper bound is the
  // largest uint32_t, so the cast back cannot overflow; a fraction is cut off.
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
  // A glide needs a starting cut-off, and a lowpass of 0 means no filter at all.
  if (v.lowpassEnd > 0 && v.lowpass == 0) return r.fail(jsonPath(where, "lowpassEnd"), "needs 'lowpass'");
  if (auto it = j.find("sweep"); it != j.end()) {
    // A value that is not a string is dumped as JSON text, such as 5 or true, which can match
    // neither word and so ends in the same error.
    std::string s = it->is_string() ? it->get<std::string>() : it->dump();
    if (s != "exp" && s != "linear") return r.fail(jsonPath(where, "sweep"), "expected 'exp' or 'linear'");
    v.linearSweep = s == "linear";
  }
  if (auto it = j.find("vibrato"); it != j.end()) {
    std::string at = jsonPath(where, "vibrato");
    if (!r.object(*it, at) || !r.onlyKeys(*it, {"rate", "depth", "delay"}, at) ||
        !r.number(*it, "rate", v.vibratoRate, at, 0, 100) ||
        !r.number(*it, "depth", v.vibratoDepth, at, 0, 24) ||
        !r.number(*it, "delay", v.vibratoDelay, at, 0, 60))
      return false;
  }
  if (auto it = j.find("arpeggio"); it != j.end()) {
    std::string at = jsonPath(where, "arpeggio");
    if (!it->is_array() || it->empty()) return r.fail(at, "expected a list of semitone offsets");
    v.arpeggio.clear();
    for (size_t i = 0; i < it->size(); ++i) {
      const Json& n = (*it)[i];
      double semitones = 0;
      if (!n.is_number()) return r.fail(at, "expected a list of semitone offsets");
      // Offsets may be fractional and reach four octaves either way; the index goes into the path
      // so that the message points at the bad entry.
      if (!r.number(n, jsonPath(at, i), -48, 48, semitones)) return false;
      v.arpeggio.push_back(semitones);
    }
  }
  return true;
}

// Without the 'bitcrush' key both fields keep their 0, which turns the effect off. Either key may
// also be given alone, leaving the other at 0.
bool readCrush(Reader& r, const Json& root, SoundRecipe& recipe) {
  auto it = root.find("bitcrush");
  if (it == root.end()) return true;
  return r.object(*it, "bitcrush") && r.onlyKeys(*it, {"bits", "rate"}, "bitcrush") &&
         r.integer(*it, "bits", recipe.crushBits, "bitcrush", 2, 15) &&
         r.number(*it, "rate", recipe.crushRate, "bitcrush", 100, 192000);
}

// Fills recipe from a list of layers. The duration has to be read before the layers, since their
// default length and their end check are measured against it.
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
    if (!onlyVoiceKeys(r, l, {"start", "length", "freq", "freqEnd"}, where)) return false;
    Voice v;
    // Gives each layer its own default noise sequence, so that two noise layers do not repeat each
    // other. It has to come before readVoiceShape, which lets a 'seed' in the file replace it.
    v.seed = static_cast<uint32_t>(i + 1) * 2654435761u;
    if (!readVoiceShape(r, l, v, where)) return false;
    if (!l.contains("freq")) {
      // Only noise may omit its pitch; it then draws 44100 new random values per second, one per
      // sample at the default sample rate.
      if (v.wave != Wave::Noise) return r.fail(where, "missing 'freq'");
      v.frequency = 44100;
    }
    // Negative marks "no length given", which the accepted range of 0.001 to 60 can never produce.
    double length = -1;
    if (!frequency(r, l, "freq", v.frequency, where) || !frequency(r, l, "freqEnd", v.frequencyEnd, where) ||
        !r.number(l, "start", v.start, where, 0, 60) || !r.number(l, "length", length, where, 0.001, 60))
      return false;
    if (v.start >= recipe.seconds) return r.fail(jsonPath(where, "start"), "starts after the clip's end");
    // A layer without a length lasts to the end of the clip: with duration 1 and start 0.25 it
    // gets 0.75 s. The start check above keeps this positive.
    if (length < 0) length = recipe.seconds - v.start;
    // The tolerance absorbs rounding: start 0.1 plus length 0.2 comes out slightly above a
    // duration of 0.3 and must still pass. Looping clips may overrun, because their tails wrap to
    // the start.
    if (v.start + length > recipe.seconds + 1e-9 && !recipe.loop)
      return r.fail(where, "ends at " + formatNumber(v.start + length) + " s, after the clip's duration " +
                               formatNumber(recipe.seconds) + " s");
    if (v.envelope.release > length) {
      // The default release shortens itself to fit a short layer; a release
      // given in the file must fit.
      if (l.contains("release"))
        return r.fail(jsonPath(where, "release"),
                      "is longer than the layer (" + formatNumber(length) + " s)");
      // A 0.03 s layer, shorter than the default release of 0.05 s, gets 0.015 s of hold and 0.015
      // s of release.
      v.envelope.release = length / 2;
    }
    // 'length' covers the release too, so the voice ends exactly at start + length. The block
    // above keeps the hold from going negative.
    v.hold = length - v.envelope.release;
    recipe.voices.push_back(std::move(v));
  }
  return true;
}

// ---------------------------------------------------------------- music

struct Instrument {
  // Copied for every note; parseMusic then sets the copy's start, hold, pitch and seed and scales
  // its volume by the channel's.
  Voice shape;
  double transpose = 0;  // semitones
  double gate = 1;       // fraction of a note's length that it is held
  double sweepFrom = 1;  // each note starts at this multiple of its pitch
  double fixed = 0;      // Hz of 'x' notes, 0 if the instrument has none
};

// 'freq' is optional here and serves only the 'x' steps. Since frequency() refuses 0, a fixed of 0
// reliably means that it was not given.
bool parseInstrument(Reader& r, const Json& j, Instrument& out, const std::string& where) {
  if (!r.object(j, where)) return false;
  if (!onlyVoiceKeys(r, j, {"transpose", "gate", "sweepFrom", "freq"}, where)) return false;
  return readVoiceShape(r, j, out.shape, where) && r.number(j, "transpose", out.transpose, where, -48, 48) &&
         r.number(j, "gate", out.gate, where, 0.01, 1) &&
         r.number(j, "sweepFrom", out.sweepFrom, where, 0.01, 100) &&
         frequency(r, j, "freq", out.fixed, where);
}

// A step of a channel: -1 rest, -2 hold, otherwise a frequency in Hz (0 for
// the instrument's own 'x' pitch).
constexpr double kRest = -1, kHold = -2;

// Appends the steps to out, one entry per step with repeats written out, so an index in out is
// also a position in time. Step numbers in errors count these expanded steps.
bool parseSteps(Reader& r, const Json& j, std::vector<double>& out, const std::string& where) {
  std::string text;
  if (j.is_string()) {
    text = j.get<std::string>();
  } else if (j.is_array()) {
    for (const Json& part : j) {
      if (!part.is_string()) return r.fail(where, "expected a string of notes or a list of them");
      // The space keeps the last token of one part from merging with the first of the next.
      text += ' ';
      text += part.get<std::string>();
    }
  } else {
    return r.fail(where, "expected a string of notes or a list of them");
  }
  std::istringstream in(text);
  std::string token;
  while (in >> token) {
    // Bar lines are for the reader of the file and take no time.
    if (token == "|") continue;
    int times = 1;  // "TOKEN*N" is the token N times
    if (size_t star = token.find('*'); star != std::string::npos) {
      std::string count = token.substr(star + 1);
      // Requiring one to three digits first means std::stoi cannot throw. An empty, longer or
      // non-numeric count becomes 0 and fails below together with a written 0.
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
    // "C4*3" strikes the note three times, while "C4 -*3" is one note lasting four steps.
    out.insert(out.end(), static_cast<size_t>(times), step);
  }
  // Reached by blank text or by bar lines alone. Refusing it keeps a channel, and with it the
  // clip, from having zero length.
  if (out.empty()) return r.fail(where, "has no steps");
  return true;
}

// Reads instruments and patterns before channels, which refer to both by name. Each channel is
// then flattened into one list of steps and turned into voices.
bool parseMusic(Reader& r, const Json& root, SoundRecipe& recipe) {
  if (!r.onlyKeys(
          root,
          {"tempo", "stepsPerBeat", "volume", "loop", "bitcrush", "instruments", "patterns", "channels"}, ""))
    return false;
  double tempo = 0;
  int stepsPerBeat = 4;
  // Music loops unless the file says otherwise, unlike effects.
  recipe.loop = true;
  if (!root.contains("tempo")) return r.fail("", "missing 'tempo' (beats per minute)");
  if (!r.number(root, "tempo", tempo, "", 20, 400) ||
      !r.integer(root, "stepsPerBeat", stepsPerBeat, "", 1, 16) ||
      !r.number(root, "volume", recipe.volume, "", 0, 4) || !r.boolean(root, "loop", recipe.loop, "") ||
      !readCrush(r, root, recipe))
    return false;
  // At tempo 120 with 4 steps per beat, a step lasts 60 / 480 = 0.125 s.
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
  // No check for a missing key is needed, because parseSound comes here only when 'channels'
  // exists.
  if (!channels->is_array() || channels->empty())
    return r.fail("channels", "expected a list of at least one channel");
  size_t length = 0;
  // Counts notes across all channels, so that notes sharing an instrument still get different
  // noise.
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
      return r.fail(jsonPath(where, "instrument"), "unknown instrument " + inQuotes(in->get<std::string>()));
    const Instrument& instrument = found->second;
    double volume = 1, transpose = 0;
    if (!r.number(ch, "volume", volume, where, 0, 4) || !r.number(ch, "transpose", transpose, where, -48, 48))
      return false;

    std::vector<double> steps;
    if (auto notes = ch.find("notes"); notes != ch.end()) {
      if (ch.contains("play")) return r.fail(where, "has both 'notes' and 'play'");
      if (!parseSteps(r, *notes, steps, jsonPath(where, "notes"))) return false;
    } else {
      auto play = ch.find("play");
      std::string at = jsonPath(where, "play");
      if (play == ch.end() || !play->is_array() || play->empty())
        return r.fail(at, "expected a list of pattern names (or 'notes')");
      for (const Json& p : *play) {
        if (!p.is_string()) return r.fail(at, "expected pattern names");
        std::string name = p.get<std::string>();
        int times = 1;
        if (size_t star = name.find('*'); star != std::string::npos) {
          try {
            // std::stoi throws on text that is not a number or does not fit an int; both become 0
            // and meet the range check below.
            times = std::stoi(name.substr(star + 1));
          } catch (...) {
            times = 0;
          }
          if (times < 1 || times > 999)
            return r.fail(at, "bad repeat in " + inQuotes(name) + " (NAME*COUNT)");
          name.resize(star);
        }
        // Patterns are joined before notes are formed, so a '-' at the start of one pattern
        // prolongs the last note of the pattern before it.
        auto pattern = patterns.find(name);
        if (pattern == patterns.end()) return r.fail(at, "unknown pattern " + inQuotes(name));
        for (int t = 0; t < times; ++t)
          steps.insert(steps.end(), pattern->second.begin(), pattern->second.end());
      }
    }
    // The first channel sets the length and the others must match it in steps, so that all parts
    // reach the loop point together.
    if (c == 0) {
      length = steps.size();
    } else if (steps.size() != length) {
      return r.fail(where, "lasts " + std::to_string(steps.size()) + " steps, channels[0] lasts " +
                               std::to_string(length));
    }

    // Both transpositions add up in semitones: 12 from the instrument and -5 from the channel give
    // 2^(7/12), about 1.498.
    double shift = std::pow(2.0, (instrument.transpose + transpose) / 12.0);
    for (size_t s = 0; s < steps.size(); ++s) {
      // Skips rests and holds. A hold that follows a note was already counted into it below; one
      // after a rest or at the very start stays silent.
      if (steps[s] < 0) continue;
      // n is the note's length in steps: "C4 - - ." gives 3, or 0.375 s at 0.125 s per step. The
      // count stops at the channel's end and does not carry over the loop.
      size_t n = 1;
      while (s + n < steps.size() && steps[s + n] == kHold) ++n;
      double hz = steps[s];
      if (hz == 0) {
        if (instrument.fixed == 0)
          return r.fail(where, "step " + std::to_string(s + 1) + ": 'x' needs the instrument's 'freq'");
        // An 'x' note keeps the instrument's own pitch, untouched by either transposition, which
        // suits drums.
        hz = instrument.fixed;
      } else {
        hz *= shift;
      }
      Voice v = instrument.shape;
      v.start = s * stepSeconds;
      // The gate shortens only the held part; the release follows it and may ring into the next
      // note.
      v.hold = n * stepSeconds * instrument.gate;
      v.volume *= volume;
      v.frequency = hz * instrument.sweepFrom;
      // With sweepFrom 2 an A4 starts at 880 Hz and glides to 440. At 1 there is nothing to glide,
      // so 0 switches the sweep off.
      v.frequencyEnd = instrument.sweepFrom != 1 ? hz : 0;
      v.seed = instrument.shape.seed * 2654435761u + seed++;
      recipe.voices.push_back(std::move(v));
    }
  }
  // Counts whole steps only; a release that runs past the last step does not lengthen the clip.
  recipe.seconds = length * stepSeconds;
  return true;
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
  // Exactly one digit must remain. The length test comes first, so that a name ending in '-', such
  // as "C-", is refused before name[i] would read past its end.
  if (i + 1 != name.size() || name[i] < '0' || name[i] > '9') return false;
  octave = (name[i] - '0') * (negative ? -1 : 1);
  int midi = (octave + 1) * 12 + semi;
  hz = 440.0 * std::exp2((midi - 69) / 12.0);
  return true;
}

bool parseSound(std::string_view text, const std::string& fileName, SoundRecipe& out, std::string& error) {
  Json root;
  if (!parseJson(text, fileName, root, error)) return false;
  Reader r(fileName, 1);
  // Built in a local so that a failure halfway leaves the caller's recipe as it was.
  SoundRecipe recipe;
  bool ok = r.object(root, "") &&
            (root.contains("channels") ? parseMusic(r, root, recipe) : parseEffect(r, root, recipe));
  if (!ok) {
    error = r.errorText();
    return false;
  }
  out = std::move(recipe);
  return true;
}

}  // namespace rf
