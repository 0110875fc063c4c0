/*
 * Pure functions of the run's values and a level table, holding no state; the lookups rely on
 * table entries that rise by level.
 */
#include "progress/LevelRules.h"

#include <climits>

namespace LevelRules {

Experience gainExperience(float xp, int level, bool locked) {
  if (locked) return {0, false};
  if (xp == kXpPerLevel) return {0, true};
  // At level 2, 1500 points leave (1500 - 1000) / 2 = 250 and gain one level.
  if (xp > kXpPerLevel) return {(xp - kXpPerLevel) / static_cast<float>(level), true};
  return {xp, false};
}

float shownExperience(float xp) { return xp < kXpPerLevel ? xp : kXpPerLevel; }

float rampSpeed(float speed, float target, float frameTime, bool runnerDead) {
  return !runnerDead && speed < target ? speed + frameTime : speed;
}

float targetSpeed(const LevelTable& table, int level) {
  float target = 0;
  for (const LevelEntry& e : table.levels) {
    // Entries rise, so none further on can apply; an entry without a speed keeps the earlier
    // target.
    if (e.level > level) break;
    if (e.speed) target = *e.speed;
  }
  return target;
}

const LevelBoss* bossAt(const LevelTable& table, int level) {
  for (const LevelEntry& e : table.levels)
    if (e.level == level && e.boss) return &*e.boss;
  if (table.cycle.empty() || level < table.cycleFrom) return nullptr;
  // With a cycle of two from level 18, level 21 takes index 3 % 2 = 1.
  return &table.cycle[static_cast<size_t>(level - table.cycleFrom) % table.cycle.size()];
}

float reviveSpeed(const LevelTable& table, int level) {
  // INT_MAX lies above each entry, so the search runs through to the last speed.
  const float target = targetSpeed(table, level < 1 ? INT_MAX : level);
  return target > 0 ? target : kStartSpeed;
}

}  // namespace LevelRules
