#pragma once
// A simple player for headless runs, soak tests and the whole-game tests: it
// starts the run with the start button and stays on the floor, jumping
// whatever stands in its way there (spikes, deadly blocks, fire), timed so
// that the jump's arc clears the obstacle with the most room on both sides.
// It never climbs rows or looks for springs. What it does comes out as script
// actions, so that a record of a bot's run replays without the bot.

#include <vector>

#include "app/Script.h"

namespace rf {

class World;

struct BotOptions {
  bool jumpSpikes = true;  // false: it runs into every spike
};

class Bot {
 public:
  explicit Bot(BotOptions options = {}) : options_(options) {}
  // Looks at the scene before a frame and adds what it does to `out`.
  void think(World& world, std::vector<ScriptAction>& out);
  int jumps() const { return jumps_; }

 private:
  BotOptions options_;
  long frame_ = 0;
  long lastPress_ = -100;
  int jumps_ = 0;
};

}  // namespace rf
