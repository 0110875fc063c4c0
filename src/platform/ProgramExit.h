#pragma once
// The game's way to end the program: a menu's Quit asks for it, and the run
// loop (desktop and headless alike) ends cleanly after the frame in which it
// was asked, saving progress as at any other end of a run.
//
// A process-wide flag, set and read on the logic thread only. Nothing in the
// engine clears it but clearProgramExit(), which a new run (and a test) calls
// before its first frame.

namespace rf {

void requestProgramExit();
bool programExitRequested();
void clearProgramExit();

}  // namespace rf
