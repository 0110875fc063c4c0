#pragma once
// The headless program: the run loop without a front end, on fixed frames of
// 1/60 s (10 s, or until one second after the script's last action, unless
// --frames or --seconds says otherwise), with scripted input, records,
// replays, the bot and the JSON report. The screen is 1920 × 1080 pixels.
//
// The player's settings are the built-in ones, or those of --settings FILE
// (read at start; a file that exists and cannot be read stops the run with
// exit code 2, wrong entries keep their defaults). A script's `key` lines
// press the buttons bound to the key there, and what the settings screen
// changes (volumes, keys) is written into that file at once, as the desktop
// does; without --settings nothing is written.

#include "app/CommandLine.h"
#include "app/RunLoop.h"

namespace rf {

// Runs the game without a window; returns the process exit code.
int runHeadless(const Options& options, const RunStart& start);

}  // namespace rf
