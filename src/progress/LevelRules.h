#pragma once
// The rules of experience and levels, as plain functions of the run's values
// and the level table (LevelTable.h); ControlarGUI applies them each frame and
// shows the result, the revive (Ads) asks for the speed of a level.
//
//   experience: 1000 points make a level, at most one level a frame; above
//     1000 the rest is divided by the old level and carried to the next frames.
//     While a boss fight locks experience it is all thrown away.
//   speed ramp: the running speed grows by the frame time while it is below
//     the level's target, never down, never while the runner is dead.
//   a new level: its target speed is the last "speed" of the table at or
//     below it (0, no target, before the first); its boss is its own entry's,
//     or from the cycle's first level on the cycle's boss in turn.

#include "game/RunValues.h"
#include "progress/LevelTable.h"

namespace LevelRules {

constexpr float kXpPerLevel = 1000;
// The running speed a run starts with, which the first levels keep while the
// table gives them no target.
constexpr float kStartSpeed = run::PlayerController::kStartSpeed;

struct Experience {
  float xp = 0;          // experience towards the next level, after this frame
  bool levelUp = false;  // a level is gained in this frame
};
// One frame of the experience rules at `level`.
Experience gainExperience(float xp, int level, bool locked);
// The experience the bars show: xp, at most a full level.
float shownExperience(float xp);

// The running speed after one frame of the ramp towards target.
float rampSpeed(float speed, float target, float frameTime, bool runnerDead);

// The target running speed at `level`; 0 where the table gives none yet.
float targetSpeed(const LevelTable& table, int level);
// The boss that reaching `level` brings, or null.
const LevelBoss* bossAt(const LevelTable& table, int level);

// The running speed a revive gives at `level`: its target speed once ramped
// up, the start speed while there is no target; a level below 1, which no
// run has, gets the table's last speed.
float reviveSpeed(const LevelTable& table, int level);

}  // namespace LevelRules
