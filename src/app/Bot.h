#pragma once
// A simple player for headless runs and soak tests: it starts the run,
// jumps over what would hurt the runner ahead of it, and keeps the ship in
// the middle of the flight band. It acts through the input buttons, like a
// player at the keyboard: what it does comes out as script actions, so that a
// record of a bot's run replays without the bot.

#include <vector>

#include "app/Script.h"

namespace rf {

class World;

class Bot {
 public:
  // Looks at the scene before the frame and adds what it does to `out`.
  void think(World& world, std::vector<ScriptAction>& out);
  int jumps() const { return jumps_; }

 private:
  bool holdingJump_ = false;
  int jumps_ = 0;
};

}  // namespace rf
