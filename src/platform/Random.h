#pragma once
// The seeded random source of the game. One process-wide generator
// (xoshiro128**), so a run with a given seed and input is reproducible on
// every machine and compiler.

#include <cstdint>

namespace rf {

class Random {
 public:
  static void seed(uint64_t s);
  // A whole number in [min, max): the upper end is excluded. max <= min gives min.
  static int range(int min, int max);
  // A real number in [min, max]: both ends included.
  static float range(float min, float max);
  // The state, for checksums of a run.
  static uint64_t stateHash();

 private:
  static uint32_t next();
};

}  // namespace rf
