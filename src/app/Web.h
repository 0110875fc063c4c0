#pragma once
// The browser program (an emscripten build): the run loop with the SDL
// front end on the page's canvas, its frames handed to the browser one at a
// time (requestAnimationFrame), so the page stays responsive.
//
// The page (web/index.html) prepares, before main() runs: the asset folder
// and the font preloaded into the file system, the player's data folder
// /data on IndexedDB (loaded from it), and the command line built from the
// page's address (a script given there is written to a file and passed with
// --script and --report). What the run needs of the page, and the page of
// it:
//   - a run with a script (or a replay, or --frames / --seconds) goes on
//     fixed frames of 1/60 s, one per browser frame, and stops as the
//     headless program would: the same script gives the same checksums and
//     the same report (stdout, which the page shows on its console);
//   - otherwise the clock is real and the game runs until the page closes;
//   - the settings store has no thread here: it saves on the frame loop
//     (SettingsStore::saveIfDue) and at the desktop's moments (scene
//     changes, focus loss, the page being hidden, the end of the run), and
//     every save it completes is copied to IndexedDB (Module.runfirePersist);
//   - at the end, Module.runfireDone(exitCode) is called.

#include "app/CommandLine.h"
#include "app/RunLoop.h"

namespace rf {

// Starts the run and hands its frames to the browser; returns only when it
// could not start (the exit code), never once the frames run.
int runWeb(const Options& options, const RunStart& start);

}  // namespace rf
