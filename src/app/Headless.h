#pragma once
// The headless program: fixed frames of 1/60 s, scripted input, records,
// replays and the JSON report.

#include "app/CommandLine.h"
#include "app/Script.h"

namespace rf {

// Runs the game without a window; returns the process exit code.
int runHeadless(const Options& options);

// What a run starts from: the script of --script (a replay brings its own
// seed and scene), the seed and the first scene. False, with the message
// printed, when the script cannot be read.
struct RunStart {
  Script script;
  uint64_t seed = 1;
  std::string scene = "Menu";
};
bool prepareRun(const Options& options, RunStart& out);

// Set by the signal handlers: the running loop ends cleanly at the next frame.
void requestQuit();
bool quitRequested();
void installQuitSignals();

}  // namespace rf
