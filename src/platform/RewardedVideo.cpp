/*
 * Plays out videos on a real-time countdown: show() fixes the result and keeps the callback, and
 * update() counts down and delivers it.
 */
#include "platform/RewardedVideo.h"

namespace rf {

const char* toString(VideoResult r) {
  switch (r) {
    case VideoResult::Failed:
      return "Failed";
    case VideoResult::Skipped:
      return "Skipped";
    case VideoResult::Finished:
      return "Finished";
  }
  return "?";
}

void ScriptedRewardedVideo::show(const std::string& placement, Callback done) {
  ++requests_;
  placement_ = placement;
  if (showing_) {
    failed_.push_back(std::move(done));
    return;
  }
  showing_ = true;
  left_ = duration_;
  pending_ = std::move(done);
  if (!queued_.empty()) {
    result_ = queued_.front();
    queued_.pop_front();
  } else {
    result_ = default_;
  }
}

void ScriptedRewardedVideo::update(double realDt) {
  while (!failed_.empty()) {
    Callback cb = std::move(failed_.front());
    failed_.pop_front();
    if (cb) cb(VideoResult::Failed);
  }
  if (!showing_) return;
  left_ -= realDt;
  // Five steps of 0.1 from 0.5 leave about 3e-17, not zero; the tolerance saves waiting another
  // frame for that.
  if (left_ > 1e-9) return;
  // Cleared before the call, so the callback can start the next video and have it accepted.
  showing_ = false;
  Callback cb = std::move(pending_);
  pending_ = nullptr;
  if (cb) cb(result_);
}

namespace {
RewardedVideoService*& installed() {
  static RewardedVideoService* s = nullptr;
  return s;
}
}  // namespace

RewardedVideoService& rewardedVideo() {
  static ScriptedRewardedVideo fallback;
  // Installing null brings the fallback back.
  return installed() ? *installed() : fallback;
}

void installRewardedVideo(RewardedVideoService* s) { installed() = s; }

}  // namespace rf
