#pragma once
// The headless program: the run loop without a front end, on fixed frames of
// 1/60 s (10 s, or until one second after the script's last action, unless
// --frames or --seconds says otherwise), with scripted input, records,
// replays, the bot and the JSON report. The screen is 1920 × 1080 pixels.

#include "app/CommandLine.h"
#include "app/RunLoop.h"

namespace rf {

// Runs the game without a window; returns the process exit code.
int runHeadless(const Options& options, const RunStart& start);

}  // namespace rf
