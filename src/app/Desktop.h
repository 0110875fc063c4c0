#pragma once
// The desktop program: the run loop with the SDL front end, the game in a
// window with pictures, sound, keyboard, mouse, touch and game controllers.
//
// Start-up: the player's input settings (--settings FILE, or input.json in
// the data folder, written with the defaults when it is missing; a broken
// file stops the program before any window opens), the window, the session
// with its first scene, then the pictures and sounds of the asset folder,
// made once. Each frame is the run loop's (RunLoop.h); the window runs on a
// real clock until it is closed, --frames or --seconds say otherwise, or on
// fixed frames of 1/60 s at the display's pace when the run writes a record
// or replays one, so that both mean what they mean headless.
//
// Whenever the picture's size changes (a resize, F11, the settings'
// fullscreen) the main cameras that fit themselves to the screen
// (AspectCamera.RescaleCamera) are fitted again, so the bars follow the new
// shape at once.
//
// The window's size and fullscreen state, when the player changed them in
// the window (resizing it, F11), are written into the settings file at the
// end of the run, and the next run opens the window so.
//
// The window losing focus pauses the game (the game's own pause operation
// when it has one and it pauses, otherwise time scale 0 until focus returns) and saves the
// settings. Closing the window, SIGINT and SIGTERM end the loop cleanly; the
// session saves on the way out.
//
// --screenshot FILE runs fixed frames of 1/60 s as fast as they come (as the
// headless program, so the picture is reproducible: --frames, --seconds, one
// second after the script's last action, or else one second), writes the
// last frame's picture as PNG and exits.

#include <string>

#include "app/CommandLine.h"
#include "app/RunLoop.h"

namespace rf {

// How a desktop run went: it ran (with the process exit code), or no window
// could be had, for the reason given; the program then runs headless.
struct DesktopRun {
  bool ran = false;
  int exitCode = 0;
  std::string noWindow;
};
DesktopRun runDesktop(const Options& options, const RunStart& start);

}  // namespace rf
