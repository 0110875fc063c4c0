#pragma once
// What a window's (or a page's) events mean for the game, shared by the
// desktop and the browser front ends.

namespace rf {

class Session;
class World;

// Pausing when the window loses focus: the game's own pause operation when
// the scene has one and it pauses (it shows the pause panel, and the player
// resumes from it), otherwise time scale 0 until the focus comes back.
class FocusPause {
 public:
  void focusLost(World& w);
  void focusGained(World& w);
  // A window's (or page's) events of one poll, in this order: focus lost
  // pauses and flushes the session's save, focus back resumes, a new size
  // fits the cameras again (refitCameras).
  void onWindowEvents(Session& session, bool focusLost, bool focusGained, bool resized);

 private:
  bool paused_ = false;
  double saved_ = 1;
};

// The picture changed size: every main camera that fits itself to the screen
// (carrying the game's AspectCamera) fits again, so a 16:9 window made
// 4:3 or 21:9 gets its bars at once instead of a stretched picture.
void refitCameras(World& w);

}  // namespace rf
