#pragma once
// The program's command line.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/RewardedVideo.h"

namespace rf {

// Exit codes: 0 done, 1 broken data or a failed start, 2 a bad command line,
// 3 a replay that differs from its record, 4 progress that could not be saved,
// 5 a broken invariant (--check-invariants), 6 a segment too hard (--check-segments).
inline constexpr int kExitNotSaved = 4;
inline constexpr int kExitInvariant = 5;

struct Options {
  bool help = false;
  bool headless = false;
  bool checkData = false;
  std::optional<std::string> scene;
  std::optional<uint64_t> seed;
  std::optional<long> frames;
  std::optional<double> seconds;
  std::string dataDir;
  std::string assets;
  std::string script;
  std::string record;
  bool report = false;
  bool reportObjects = false;  // --report-objects: the report lists the scene's objects (implies report)
  bool reportBot = false;      // --report-bot: the report counts what the bot did (implies report)
  bool bot = false;
  std::string botSkill = "strong";   // --bot NAME
  std::optional<float> botReaction;  // --bot-reaction S, over the skill's
  std::optional<float> botMistakes;  // --bot-mistakes P, over the skill's
  bool checkInvariants = false;
  std::optional<VideoResult> video;
  bool videoFails = false;
  std::string screenshot;
  bool fullscreen = false;
  int windowWidth = 0;
  int windowHeight = 0;
  std::string settingsFile;
  // --balance and --check-segments (app/Balance.h)
  bool balance = false;
  uint64_t seedFrom = 1, seedTo = 100;  // --seeds A-B
  int jobs = 0;                         // --jobs N; 0: one per core
  std::string out;                      // --out DIR
  bool checkSegments = false;
  int tries = 0;                      // --tries N; 0: 10
  std::vector<float> speeds;          // --speeds 6,7,8,9
  std::vector<std::string> segments;  // --segment NAME, repeatable
  std::string segmentTry;             // --segment-try NAME (the check's child)
  float holdSpeed = 6;                // --speed S (with --segment-try)
};

// Parses argv; an error message names the offending argument.
std::variant<Options, std::string> parseCommandLine(int argc, const char* const* argv);
const char* helpText();

}  // namespace rf
