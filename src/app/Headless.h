#pragma once
// The headless program: fixed frames of 1/60 s, scripted input, records,
// replays and the JSON report.

#include "app/CommandLine.h"

namespace rf {

// Runs the game without a window; returns the process exit code.
int runHeadless(const Options& options);

// Set by the signal handlers: the running loop ends cleanly at the next frame.
void requestQuit();
bool quitRequested();
void installQuitSignals();

}  // namespace rf
