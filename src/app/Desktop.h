#pragma once
// The desktop program: the game in an SDL window, with pictures, sound,
// keyboard, mouse, touch and game controllers.
//
// Start-up: the player's input settings (--settings FILE, or input.json in
// the data folder, written with the defaults when it is missing; a broken
// file stops the program before any window opens), the script if any, the
// window, the session with its first scene, then the pictures and sounds of
// the asset folder, made once. Each frame: input events, the scripted
// actions that are due, World::frame with the real time since the last
// frame, then the draw list is painted and presented at the display's rate.
//
// The window losing focus pauses the game (the game's own pause operation
// when it has one, otherwise time scale 0 until focus returns) and saves the
// settings. Closing the window, SIGINT and SIGTERM end the loop cleanly; the
// session saves on the way out.
//
// --screenshot FILE runs fixed frames of 1/60 s (as the headless program, so
// the picture is reproducible), writes the last frame's picture as PNG and
// exits. Without a display the headless program runs instead.

#include "app/CommandLine.h"

namespace rf {

// Returns the process exit code.
int runDesktop(const Options& options);

}  // namespace rf
