#pragma once
// Plays Jogo with the program's bot (src/app/Bot.h) in this process, with the
// same Session the runfire program uses, so the same seed and the same input
// give the same run.
//
// Every input it gives is written down as a script, so that the runfire
// program can be driven through the same run.

#include <cstdint>
#include <functional>
#include <set>
#include <string>

namespace rf {
class World;
}

namespace gametest {

struct AutopilotRun;

struct AutopilotOptions {
  uint64_t seed = 1;
  double seconds = 60;
  bool jumpSpikes = true;  // false: it runs into every spike
  float speed = 0;         // above 0: the running speed is held at this value
  bool board = true;       // false: it jumps over flight activators and stays on foot
  std::string assets = RUNFIRE_SOURCE_ASSETS;
  // Called after every frame with the run so far; the run ends after the
  // first frame for which it returns true (or after `seconds`).
  std::function<bool(rf::World&, const AutopilotRun&)> until;
};

struct AutopilotRun {
  std::string script;     // the run's input, in the script format of runfire
  bool dead = false;      // at the end
  double deathTime = -1;  // game seconds, when it died
  float life = 0;         // PlayerController.lifeAcaba at the end
  int coins = 0;
  std::set<std::string> placed;  // names of the segment copies placed
  double seconds = 0;            // game seconds played
};

// Plays the scene "Jogo" of options.assets (the game's own by default). dataDir is an empty
// folder for the stored progress.
AutopilotRun playJogo(const AutopilotOptions& options, const std::string& dataDir);

}  // namespace gametest
