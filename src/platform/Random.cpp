/*
 * One process-wide xoshiro128** state, filled from a 64-bit seed by splitmix64, feeds both range
 * functions, so results depend on the order of draws across all callers.
 */
#include "platform/Random.h"

namespace rf {

namespace {
uint32_t s[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x85A308D3u};

uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

void Random::seed(uint64_t seed) {
  uint64_t x = seed;
  uint64_t a = splitmix(x), b = splitmix(x);
  s[0] = static_cast<uint32_t>(a);
  s[1] = static_cast<uint32_t>(a >> 32);
  s[2] = static_cast<uint32_t>(b);
  s[3] = static_cast<uint32_t>(b >> 32);
  // An all-zero state would stay zero forever, and next() would return only 0.
  if ((s[0] | s[1] | s[2] | s[3]) == 0) s[0] = 1;
}

uint32_t Random::next() {
  uint32_t result = rotl(s[1] * 5, 7) * 9;
  uint32_t t = s[1] << 9;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = rotl(s[3], 11);
  return result;
}

int Random::range(int min, int max) {
  if (max <= min) return min;
  // Widened to 64 bits because max - min can overflow int; max itself is never returned.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  // Rejection keeps every value equally likely.
  uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
  uint64_t r;
  // With span 10, limit is 4294967290, so the top six values are drawn again.
  do r = next();
  while (r >= limit);
  return static_cast<int>(min + static_cast<int64_t>(r % span));
}

float Random::range(float min, float max) {
  // 24 random bits over [0, 2^24], inclusive of both ends.
  uint32_t r = next() % ((1u << 24) + 1);
  float t = static_cast<float>(r) / static_cast<float>(1u << 24);
  return min + (max - min) * t;
}

// Reads the state without advancing it, so hashing leaves the sequence unchanged.
uint64_t Random::stateHash() {
  return (uint64_t{s[0]} << 32 | s[1]) ^ (uint64_t{s[2]} << 32 | s[3]) * 0x9E3779B97F4A7C15ull;
}

}  // namespace rf
