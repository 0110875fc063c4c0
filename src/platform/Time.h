#pragma once
// The world's clock: what one frame and the fixed physics step take, and
// the time the logic reads (rf::gameTime(), rf::deltaTime()).

#include <cstdint>

namespace rf {

// Game seconds of one physics step; frames owe steps by their scaled time.
constexpr double kFixedStep = 0.02;
// Steps one frame may run at most, so that a slow frame cannot spiral.
constexpr int kMaxStepsPerFrame = 5;
// Real seconds one frame may count at most.
constexpr double kMaxFrameTime = 1.0 / 3.0;
// Tolerance of "the wait is over" tests: sums of frame times drift by a few
// ulps, and a wait of exactly 1 s after 50 fixed steps must end.
constexpr double kTimeEpsilon = 1e-9;

struct Time {
  double deltaTime = 0;          // scaled frame time; the fixed step inside physics steps
  double unscaledDeltaTime = 0;  // real frame time (capped)
  double timeScale = 1;
  double time = 0;      // game seconds since the world started
  double realTime = 0;  // real seconds since the world started
  uint64_t frameCount = 0;
  bool inPhysicsStep = false;
};

}  // namespace rf
