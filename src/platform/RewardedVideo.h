#pragma once
// The rewarded-video service: show a video for a placement and call back
// once, on the frame loop, with the result. The desktop back end shows its
// own short "video" screen; headless runs and tests script the result. No
// network is used.

#include <deque>
#include <functional>
#include <string>

namespace rf {

enum class VideoResult { Failed, Skipped, Finished };
const char* toString(VideoResult r);

class RewardedVideoService {
 public:
  using Callback = std::function<void(VideoResult)>;
  virtual ~RewardedVideoService() = default;
  // Starts a video. The callback runs once, from update(), never inside show().
  // A request while one is showing fails at once (reported on the next update).
  virtual void show(const std::string& placement, Callback done) = 0;
  virtual bool isShowing() const = 0;
  // Called by the frame loop at the start of every frame.
  virtual void update(double realDt) = 0;
};

// Results come from a queue that scripts fill ("video Finished"), falling
// back to a default; a request is answered after a short real-time delay so
// that the game sees the video as something that takes time.
class ScriptedRewardedVideo final : public RewardedVideoService {
 public:
  void show(const std::string& placement, Callback done) override;
  bool isShowing() const override { return showing_; }
  void update(double realDt) override;

  void queueResult(VideoResult r) { queued_.push_back(r); }
  void setDefaultResult(VideoResult r) { default_ = r; }
  void setDuration(double realSeconds) { duration_ = realSeconds; }
  int requests() const { return requests_; }
  const std::string& lastPlacement() const { return placement_; }

 private:
  std::deque<VideoResult> queued_;
  VideoResult default_ = VideoResult::Skipped;
  double duration_ = 0.5;
  double left_ = 0;
  bool showing_ = false;
  Callback pending_;
  std::deque<Callback> failed_;
  int requests_ = 0;
  std::string placement_;
  VideoResult result_ = VideoResult::Skipped;
};

// The installed service (a ScriptedRewardedVideo until the program installs another).
RewardedVideoService& rewardedVideo();
void installRewardedVideo(RewardedVideoService* service);

}  // namespace rf
