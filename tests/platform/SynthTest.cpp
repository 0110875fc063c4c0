/*
 * Follows a sound from its JSON description to 16-bit samples: the text is parsed into a recipe,
 * the recipe is rendered, and the result is measured. A description is either a set of layers over
 * a duration or a tempo with channels of note steps. Small helpers measure peaks, jumps between
 * samples and zero crossings, so most checks allow for rounding instead of comparing stored
 * waveforms. The remaining tests cover the wording of parse errors and the store that loads a
 * whole folder of descriptions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/Synth.h"

using namespace rf;

namespace {

namespace fs = std::filesystem;

// The clips the scenes and the logic play by name.
const char* const kGameClips[] = {
    "jump",       "land",         "coin",       "heal",         "hurt",
    "death",      "spring",       "shoot",      "super-charge", "super-shot",
    "ship-shot",  "laser",        "explosion",  "mine-beep",    "missile-warning",
    "level-up",   "click",        "game-over",  "revive",       "boss-roar",
    "robot-shot", "shield-hit",   "coin-tick",  "dragon-shot",  "monster-hit",
    "ship-motor", "music-normal", "music-boss",
};

// A parse failure marks the test as failed and prints the message, but does not stop it: the
// recipe is rendered in whatever state it has, and later checks may then fail as well.
Pcm render(const std::string& text) {
  SoundRecipe recipe;
  std::string error;
  EXPECT_TRUE(parseSound(text, "fixture.json", recipe, error)) << error;
  return renderSound(recipe);
}

// Covers [from, to), with the end cut to the clip's length, so the default means up to the last
// sample. Widening to int lets -32768 become 32768. An empty range gives 0.
int peakOf(const std::vector<int16_t>& s, size_t from = 0, size_t to = SIZE_MAX) {
  int peak = 0;
  for (size_t i = from; i < std::min(to, s.size()); ++i)
    peak = std::max(peak, std::abs(static_cast<int>(s[i])));
  return peak;
}

// Serves as the yardstick for loop seams: the jump from the last sample to the first may be as
// large as the largest one inside the clip. With fewer than two samples it is 0.
int largestStep(const std::vector<int16_t>& s) {
  int step = 0;
  for (size_t i = 1; i < s.size(); ++i) step = std::max(step, std::abs(s[i] - s[i - 1]));
  return step;
}

// Upward zero crossings per second over [from, to) seconds.
double crossingsPerSecond(const Pcm& p, double from, double to) {
  // The range has to lie inside the clip, since nothing cuts it. Zero counts as the upper side, so
  // a wave that lands exactly on 0 is counted once. A 441 Hz sine over 0.8 s has about 353
  // crossings, and 353 / 0.8 is about 441.
  size_t a = static_cast<size_t>(from * p.sampleRate), b = static_cast<size_t>(to * p.sampleRate);
  int n = 0;
  for (size_t i = a + 1; i < b; ++i) n += p.samples[i - 1] < 0 && p.samples[i] >= 0;
  return n / (to - from);
}

TEST(SynthTest, EveryClipOfTheGameSynthesizesCleanly) {
  ClipStore store;
  std::string error;
  ASSERT_TRUE(store.load(RUNFIRE_SOURCE_ASSETS, error)) << error;
  for (const char* name : kGameClips) EXPECT_TRUE(store.has(name)) << name;

  // This loop walks the store's own names, so a clip missing from the list above is still
  // measured.
  for (const std::string& name : store.names()) {
    SCOPED_TRACE(name);
    const Pcm& p = *store.get(name);
    ASSERT_EQ(p.sampleRate, 44100);
    // More than 100 samples also keeps the subtraction of 8 further down from wrapping around.
    ASSERT_GT(p.samples.size(), 100u);
    const int peak = peakOf(p.samples);
    // The peak must be above 1638, a twentieth of full scale.
    EXPECT_GT(peak, 32767 / 20) << "audible";
    EXPECT_LT(peak, 32767) << "never clipped";
    // A clip that plays once has to begin and end near zero, below 327 over its first and last 8
    // samples, or it would click. A loop has no silent ends, so only its seam is checked.
    if (!p.loop) {
      EXPECT_LT(p.seconds(), 3.0);
      EXPECT_LT(peakOf(p.samples, 0, 8), 32767 / 100) << "starts in silence";
      EXPECT_LT(peakOf(p.samples, p.samples.size() - 8), 32767 / 100) << "ends in silence";
    } else {
      // The end runs into the start no harder than the clip moves anywhere else.
      EXPECT_LE(std::abs(p.samples.front() - p.samples.back()), largestStep(p.samples));
    }
  }
  for (const char* music : {"music-normal", "music-boss"}) {
    const Pcm& p = *store.get(music);
    EXPECT_TRUE(p.loop) << music;
    EXPECT_GE(p.seconds(), 15.0) << music;
    EXPECT_LE(p.seconds(), 30.0) << music;
  }
}

TEST(SynthTest, ClipLengthFollowsTheDescription) {
  struct Case {
    const char* text;
    size_t samples;
  };
  // Length is the duration times 44100: 0.25 s gives 11025 samples, and 0.001 s gives 44.1, which
  // becomes 44.
  const Case cases[] = {
      {R"({"duration": 0.25, "layers": [{"wave": "sine", "freq": 440}]})", 11025},
      {R"({"duration": 0.001, "layers": [{"wave": "noise"}]})", 44},
      // 120 beats a minute, 4 steps a beat: 8 steps last one second.
      {R"({"tempo": 120, "instruments": {"i": {"wave": "square"}},
          "channels": [{"instrument": "i", "notes": "C4 - - - . . E4 -"}]})",
       44100},
      // Patterns, repeats and a second channel of the same length.
      {R"({"tempo": 60, "stepsPerBeat": 2,
          "instruments": {"i": {"wave": "triangle"}, "d": {"wave": "noise", "freq": 44100}},
          "patterns": {"a": "C4 -", "b": ["D4 .", "E4 -*3"]},
          "channels": [{"instrument": "i", "play": ["a*2", "b"]}, {"instrument": "d", "notes": "x . . . x .*5"}]})",
       44100 * 5},
  };
  // In the last case, "a*2" is 4 steps and "b" is 2 plus 4, with "-*3" standing for three holds,
  // so the channel has 10 steps. The drum line has 5 plus 5. At 60 beats a minute and 2 steps a
  // beat, 10 steps last 5 seconds.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(render(c.text).samples.size(), c.samples);
  }
}

TEST(SynthTest, PitchFollowsFrequenciesNotesAndSweeps) {
  Pcm sine =
      render(R"({"duration": 1, "layers": [{"wave": "sine", "freq": 441, "attack": 0, "release": 0.01}]})");
  // The window leaves out both ends of the clip, where fades could disturb the count.
  EXPECT_NEAR(crossingsPerSecond(sine, 0.1, 0.9), 441, 3);

  Pcm note = render(R"({"duration": 1, "layers": [{"wave": "square", "freq": "A5"}]})");
  EXPECT_NEAR(crossingsPerSecond(note, 0.1, 0.9), 880, 3);

  Pcm sweep = render(
      R"({"duration": 1, "layers": [{"wave": "triangle", "freq": 200, "freqEnd": 800, "sweepTime": 0.5}]})");
  // In a window of 0.05 s one crossing is worth 20 per second, and the pitch is already climbing,
  // hence the wide tolerance.
  EXPECT_NEAR(crossingsPerSecond(sweep, 0.0, 0.05), 200, 30);
  EXPECT_NEAR(crossingsPerSecond(sweep, 0.6, 0.9), 800, 5) << "holds the end pitch after the sweep";

  Pcm arp = render(
      R"({"duration": 1, "layers": [{"wave": "sine", "freq": 400, "arpeggio": [0, 12], "arpeggioStep": 0.5}]})");
  // Twelve semitones double the frequency, so the second half sounds at 800. Both windows stay
  // clear of the change at 0.5 s.
  EXPECT_NEAR(crossingsPerSecond(arp, 0.1, 0.45), 400, 6);
  EXPECT_NEAR(crossingsPerSecond(arp, 0.55, 0.9), 800, 6);

  struct NoteCase {
    const char* name;
    double hz;
  };
  // Each semitone multiplies by the twelfth root of 2, counted from A4 = 440. A#4 and Bb4 name the
  // same pitch, and in C-1 the minus sign belongs to the octave.
  const NoteCase notes[] = {{"A4", 440},    {"C4", 261.626},  {"A#4", 466.164}, {"Bb4", 466.164},
                            {"C-1", 8.176}, {"G9", 12543.85}, {"E2", 82.407}};
  for (const NoteCase& n : notes) {
    double hz = 0;
    EXPECT_TRUE(noteFrequency(n.name, hz)) << n.name;
    EXPECT_NEAR(hz, n.hz, 0.01) << n.name;
  }
  // In turn: a letter outside A to G, no octave, lower case, a sharp without an octave, a
  // two-digit octave, an unknown accidental, and nothing at all.
  for (const char* bad : {"H4", "C", "c4", "C#", "C44", "Cx4", ""}) {
    double hz = 0;
    EXPECT_FALSE(noteFrequency(bad, hz)) << bad;
  }
}

TEST(SynthTest, LoudMixesAreLimitedNotClipped) {
  // Clip volume 4 times layer volume 4 drives each layer to 16 times its normal level, far more
  // than 16 bits can hold.
  Pcm p = render(R"({"duration": 0.5, "volume": 4,
      "layers": [{"wave": "square", "freq": 220, "volume": 4}, {"wave": "saw", "freq": 331, "volume": 4}]})");
  EXPECT_LT(peakOf(p.samples), 32767);
  // The limiter squeezes the top, but the signal keeps its shape: many
  // different levels, and most of the clip still well inside full scale.
  std::set<int16_t> levels(p.samples.begin(), p.samples.end());
  EXPECT_GT(levels.size(), 100u);

  // A quiet mix is not touched by the limiter: twice the volume, twice the samples.
  Pcm quiet = render(R"({"duration": 0.2, "volume": 0.2, "layers": [{"wave": "sine", "freq": 300}]})");
  Pcm louder = render(R"({"duration": 0.2, "volume": 0.4, "layers": [{"wave": "sine", "freq": 300}]})");
  // If samples are rounded to the nearest integer, the quiet one is off by up to 0.5, which
  // doubling makes 1, and the loud one adds 0.5. That is 1.5 at most, so 2 is allowed.
  for (size_t i = 0; i < quiet.samples.size(); i += 97)
    EXPECT_NEAR(louder.samples[i], 2 * quiet.samples[i], 2) << i;
}

TEST(SynthTest, EnvelopeShapesTheLevel) {
  // Attack 0.1 s, decay 0.1 s to half, hold, release 0.2 s.
  Pcm p = render(R"({"duration": 1, "layers": [{"wave": "square", "freq": 1000, "lowpass": 0,
      "attack": 0.1, "decay": 0.1, "sustain": 0.5, "release": 0.2}]})");
  // The peak over 10 ms stands for the level at that time; at 1000 Hz this spans ten full cycles.
  auto level = [&](double at) {
    return peakOf(p.samples, static_cast<size_t>(at * 44100), static_cast<size_t>((at + 0.01) * 44100));
  };
  const double full = level(0.1);
  // The window runs from 0.045 to 0.055 s, around the middle of the attack. Its peak lies near the
  // end, at about 0.55 of full, which the tolerance covers.
  EXPECT_NEAR(level(0.045), full * 0.5, full * 0.08) << "half way up the attack";
  EXPECT_NEAR(level(0.4), full * 0.5, full * 0.05) << "sustain";
  // The release starts at 0.8 s from the sustain level 0.5, so around 0.9 s half of that, 0.25, is
  // left.
  EXPECT_NEAR(level(0.895), full * 0.25, full * 0.05) << "half way down the release";
  EXPECT_EQ(p.samples.back(), 0);
}

TEST(SynthTest, LoopsCarryTailsOverTheEnd) {
  // A note on the last step rings on; in a loop its tail sounds at the start.
  const std::string song =
      R"({"tempo": 120, "loop": LOOP, "instruments": {"i": {"wave": "sine", "release": 0.3}},
      "channels": [{"instrument": "i", "notes": ". . . . . . . A4"}]})";
  // The search is case-sensitive, so it finds the capital placeholder and not the "loop" key in
  // front of it.
  auto with = [&](const char* loop) {
    std::string text = song;
    text.replace(text.find("LOOP"), 4, loop);
    return render(text);
  };
  Pcm looped = with("true"), once = with("false");
  EXPECT_TRUE(looped.loop);
  EXPECT_FALSE(once.loop);
  // Eight steps at 8 a second make a clip of 1 s, with the note on the last step from 0.875 s. Its
  // 0.3 s release runs past the end, so in the loop it must be heard in the first 0.1 s. Played
  // once, that stretch holds only rests and is exactly 0.
  EXPECT_GT(peakOf(looped.samples, 0, 4410), 1000);
  EXPECT_EQ(peakOf(once.samples, 0, 4410), 0);

  // A drone that fills a loop joins its own start.
  Pcm drone =
      render(R"({"duration": 0.5, "loop": true, "layers": [{"wave": "saw", "freq": 100, "lowpass": 800,
      "attack": 0, "decay": 0, "sustain": 1, "release": 0}]})");
  // 100 Hz for 0.5 s is 50 whole cycles, so the wave ends where it began. With attack and release
  // at 0, no fade hides the seam.
  EXPECT_LE(std::abs(drone.samples.front() - drone.samples.back()), largestStep(drone.samples));
}

TEST(SynthTest, BitCrushQuantizes) {
  Pcm p = render(R"({"duration": 0.3, "bitcrush": {"bits": 3, "rate": 4410},
      "layers": [{"wave": "sine", "freq": 200, "attack": 0, "release": 0.01}]})");
  // Away from the fades: at most 2^3 + 1 levels, each held for ten samples.
  std::set<int16_t> levels(p.samples.begin() + 2000, p.samples.end() - 2000);
  EXPECT_LE(levels.size(), 9u);
  size_t changes = 0;
  for (size_t i = 2001; i < p.samples.size() - 2000; ++i) changes += p.samples[i] != p.samples[i - 1];
  // 44100 / 4410 gives the hold of ten. The clip has 13230 samples, 9230 of them examined, so at
  // most 923 + 1 changes are allowed; the extra one covers a range that does not start on a hold
  // boundary.
  EXPECT_LE(changes, (p.samples.size() - 4000) / 10 + 1);
}

TEST(SynthTest, BrokenDescriptionsSayWhereAndWhat) {
  struct Case {
    const char* text;
    const char* message;  // expected in the error, after "fixture.json"
  };
  // The first text is not valid JSON, so its error gives a line number. The others parse as JSON
  // and are wrong in content, so theirs name the key's path. List indexes count from 0 but note
  // steps from 1: in "C4 - E4 Q4" the bad note is step 4.
  const Case cases[] = {
      {"{\n  \"duration\": 0.2,\n  \"layers\": [ {\"wave\": \"sine\", \"freq\": 4 ]\n}", ":3:"},
      {R"({"layers": [{"wave": "sine", "freq": 440}]})", ": missing 'duration' (seconds)"},
      {R"({"duration": 0.2, "layers": [{"wave": "sqare", "freq": 440}]})",
       ": layers[0].wave: unknown wave 'sqare' (square, triangle, saw, sine or noise)"},
      {R"({"duration": 0.2, "layers": [{"wave": "sine", "frq": 440}]})", ": layers[0].frq: unknown key"},
      {R"({"duration": 0.2, "layers": [{"wave": "sine"}]})", ": layers[0]: missing 'freq'"},
      {R"({"duration": 0.2, "layers": [{"wave": "sine", "freq": "H4"}]})", ": layers[0].freq: bad note 'H4'"},
      {R"({"duration": 0.2, "layers": [{"wave": "sine", "freq": 440, "sustain": 2}]})",
       ": layers[0].sustain: 2 is out of range (0 to 1)"},
      {R"({"duration": 0.2, "layers": [{"wave": "sine", "freq": 440, "release": 0.3}]})",
       ": layers[0].release: is longer than the layer (0.2 s)"},
      {R"({"duration": 0.2, "layers": [{"wave": "sine", "freq": 440, "start": 0.1, "length": 0.2}]})",
       ": layers[0]: ends at 0.3 s, after the clip's duration 0.2 s"},
      {R"({"duration": 0.2, "layers": []})", ": layers: expected a list of at least one layer"},
      {R"({"duration": 0.2, "bitcrush": {"bits": 1}, "layers": [{"wave": "noise"}]})",
       ": bitcrush.bits: 1 is out of range (2 to 15)"},
      {R"({"duration": 0.2, "volume": "loud", "layers": [{"wave": "noise"}]})",
       ": volume: expected a number"},
      {R"({"tempo": 120, "instruments": {"i": {"wave": "sine"}}, "channels": [{"instrument": "j", "notes": "C4"}]})",
       ": channels[0].instrument: unknown instrument 'j'"},
      {R"({"tempo": 120, "instruments": {"i": {"wave": "sine"}}, "channels": [{"instrument": "i", "play": ["verse"]}]})",
       ": channels[0].play: unknown pattern 'verse'"},
      {R"({"tempo": 120, "instruments": {"i": {"wave": "sine"}}, "patterns": {"a": "C4 - E4 Q4"},
          "channels": [{"instrument": "i", "play": ["a"]}]})",
       ": patterns.a: step 4: bad note 'Q4'"},
      {R"({"tempo": 120, "instruments": {"i": {"wave": "sine"}},
          "channels": [{"instrument": "i", "notes": "C4 - - -"}, {"instrument": "i", "notes": "C4 -"}]})",
       ": channels[1]: lasts 2 steps, channels[0] lasts 4"},
      {R"({"tempo": 120, "instruments": {"i": {"wave": "sine"}}, "channels": [{"instrument": "i", "notes": "x ."}]})",
       ": channels[0]: step 1: 'x' needs the instrument's 'freq'"},
      {R"({"tempo": 120, "instruments": {"i": {"wave": "sine"}}, "channels": [{"instrument": "i", "notes": "C4*0"}]})",
       ": channels[0].notes: step 1: bad repeat 'C4*0'"},
      {R"({"tempo": 120, "instruments": {"i": {"wave": "sine", "gate": 2}}, "channels": [{"instrument": "i", "notes": "C4"}]})",
       ": instruments.i.gate: 2 is out of range (0.01 to 1)"},
      {R"({"instruments": {"i": {"wave": "sine"}}, "channels": [{"instrument": "i", "notes": "C4"}]})",
       ": missing 'tempo' (beats per minute)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SoundRecipe recipe;
    // A marker value shows whether a failed parse wrote to the recipe; an untouched default could
    // not be told from one that was reset.
    recipe.seconds = 42;
    std::string error;
    EXPECT_FALSE(parseSound(c.text, "fixture.json", recipe, error));
    // The message has to follow the file name directly, so a correct text with the wrong path in
    // front of it does not pass.
    EXPECT_NE(error.find(std::string("fixture.json") + c.message), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    EXPECT_EQ(recipe.seconds, 42) << "the output is left alone";
  }
}

TEST(SynthTest, StoreReportsEveryBrokenFileAndKeepsTheGoodOnes) {
  fs::path root = fs::temp_directory_path() /
                  ("runfire-sound-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  // The folder name can repeat between runs, so old contents are removed first.
  fs::remove_all(root);
  fs::create_directories(root / "sound");
  std::ofstream(root / "sound/beep.json")
      << R"({"duration": 0.1, "layers": [{"wave": "square", "freq": 880}]})";
  // One file is valid JSON with an unknown key and the next breaks off in the middle, so both
  // kinds of failure pass through the store.
  std::ofstream(root / "sound/typo.json") << R"({"duration": 0.1, "layerz": []})";
  std::ofstream(root / "sound/cut.json") << R"({"duration": 0.1, )";
  std::ofstream(root / "sound/readme.txt") << "not a clip";

  ClipStore store;
  std::string error;
  EXPECT_FALSE(store.load(root.string(), error));
  EXPECT_NE(error.find("typo.json: layerz: unknown key"), std::string::npos) << error;
  EXPECT_NE(error.find("cut.json:1:"), std::string::npos) << error;
  // Two messages with one newline between them and none at the end. This also shows that the text
  // file was skipped and not reported.
  EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << "one line per broken file";
  EXPECT_EQ(store.names(), (std::vector<std::string>{"beep"}));
  EXPECT_EQ(store.get("beep")->samples.size(), 4410u);
  EXPECT_EQ(store.get("typo"), nullptr);

  // With the files gone, a second load can only repeat its result from memory. It must give the
  // same false and the same message, and keep the clip that did load.
  fs::remove_all(root);
  std::string again;
  EXPECT_FALSE(store.load(root.string(), again)) << "loaded once: the same answer";
  EXPECT_EQ(again, error);
  EXPECT_TRUE(store.has("beep"));
}

}  // namespace
