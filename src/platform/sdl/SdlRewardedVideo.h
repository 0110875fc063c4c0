#pragma once
// The desktop's rewarded video: a short full-window "video" the back end
// draws itself (moving shapes, a countdown "Reward in N" and a "Skip"
// button). Watching it to the end reports Finished, the Skip button (or
// Escape, or the gamepad's B) reports Skipped; a service set to fail reports
// Failed without showing anything.
//
// It leaves the game's time alone, as the scripted service does: freezing
// the game while a video shows is the caller's business (the game's Ads
// sets the time scale to 0 before it asks and back when the answer comes).
// Results are reported from update(), which the World calls at the start of
// every frame, so the callback always runs on the frame loop and never
// inside show(). While the window has no focus the video waits.
//
// While it shows, the program hands it every input event first (handle());
// it takes them all, so the game under it sees nothing.

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/RewardedVideo.h"

namespace rf {

class SdlPainter;

class SdlRewardedVideo final : public RewardedVideoService {
 public:
  static constexpr double kDefaultLength = 5;  // real seconds

  void setAlwaysFails(bool fails) { fails_ = fails; }
  void setLength(double realSeconds) { length_ = realSeconds; }

  void show(const std::string& placement, Callback done) override;
  bool isShowing() const override { return showing_; }
  void update(double realDt) override;

  void setPaused(bool paused) { paused_ = paused; }
  // Whole seconds left, as the countdown shows them.
  int secondsLeft() const;
  const std::string& placement() const { return placement_; }

  // The renderer's output size, and how many output pixels a window
  // coordinate is, for the pointer (see SdlInput).
  void setOutput(int pixelWidth, int pixelHeight, float pixelsPerWindowX, float pixelsPerWindowY);
  // True when the event was taken: every input event while it shows.
  bool handle(const SDL_Event& event);
  // Draws the video over the whole output.
  void paint(SDL_Renderer* renderer, SdlPainter& painter);
  // The Skip button, in output pixels (y down).
  SDL_FRect skipRect() const;

 private:
  void finish(VideoResult result);
  bool overSkip(float pixelX, float pixelY) const;

  bool fails_ = false;
  double length_ = kDefaultLength;
  bool showing_ = false;
  bool paused_ = false;
  bool skipAsked_ = false;
  bool skipHeld_ = false;
  double elapsed_ = 0;
  std::string placement_;
  Callback pending_;
  std::vector<Callback> failed_;  // requests answered Failed at the next update
  int outW_ = 0, outH_ = 0;
  float perWindowX_ = 1, perWindowY_ = 1;
  float pointerX_ = -1, pointerY_ = -1;
};

}  // namespace rf
