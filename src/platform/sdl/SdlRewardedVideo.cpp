#include "platform/sdl/SdlRewardedVideo.h"

#include <algorithm>
#include <cmath>

#include "platform/DrawList.h"
#include "platform/sdl/SdlPainter.h"

namespace rf {

void SdlRewardedVideo::show(const std::string& placement, Callback done) {
  placement_ = placement;
  // A refused request leaves the running video alone. Its callback waits for the next update(), so
  // show() never calls back into its caller.
  if (showing_ || fails_) {
    failed_.push_back(std::move(done));
    return;
  }
  showing_ = true;
  // A press or skip left over from an earlier video must not end this one.
  skipAsked_ = skipHeld_ = false;
  elapsed_ = 0;
  pending_ = std::move(done);
}

int SdlRewardedVideo::secondsLeft() const {
  // The small tolerance absorbs rounding in the summed frame times: with 3.0000000001 seconds left
  // this gives 3, not 4.
  return std::max(0, static_cast<int>(std::ceil(length_ - elapsed_ - 1e-9)));
}

void SdlRewardedVideo::finish(VideoResult result) {
  // The state is cleared before the call so that the callback may itself call show(); clearing
  // afterwards would wipe out the new video's callback.
  showing_ = false;
  Callback cb = std::move(pending_);
  pending_ = nullptr;
  if (cb) cb(result);
}

void SdlRewardedVideo::update(double realDt) {
  if (!failed_.empty()) {
    // Callbacks run from a separate list because one may call show() and be refused again, which
    // appends to failed_. Such a refusal is reported by the next update().
    std::vector<Callback> due;
    due.swap(failed_);
    for (Callback& cb : due)
      if (cb) cb(VideoResult::Failed);
  }
  if (!showing_) return;
  // Tested before time advances, so a skip asked for since the last update wins even if this step
  // would have completed the video.
  if (skipAsked_) return finish(VideoResult::Skipped);
  if (!paused_) elapsed_ += realDt;
  if (elapsed_ + 1e-9 >= length_) finish(VideoResult::Finished);
}

void SdlRewardedVideo::setOutput(int w, int h, float perWindowX, float perWindowY) {
  outW_ = w, outH_ = h;
  perWindowX_ = perWindowX, perWindowY_ = perWindowY;
}

// Sized from the height alone, so the button keeps its shape at any width. On a 1920 × 1080 output
// it is 259.2 × 108 pixels with its corner at (1606.8, 918).
SDL_FRect SdlRewardedVideo::skipRect() const {
  float h = static_cast<float>(outH_), w = static_cast<float>(outW_);
  float bw = 0.24f * h, bh = 0.1f * h, margin = 0.05f * h;
  return {w - bw - margin, h - bh - margin, bw, bh};
}

bool SdlRewardedVideo::overSkip(float x, float y) const {
  SDL_FRect r = skipRect();
  return x >= r.x && x <= r.x + r.w && y >= r.y && y <= r.y + r.h;
}

// True means the event was consumed. While a video shows, the listed input is swallowed even when
// it does nothing here; other events, such as window events, return false.
bool SdlRewardedVideo::handle(const SDL_Event& e) {
  if (!showing_) return false;
  switch (e.type) {
    case SDL_MOUSEMOTION:
      // SDL can also send touches as mouse events; those are ignored here because the finger
      // events below handle them.
      if (e.motion.which != SDL_TOUCH_MOUSEID)
        pointerX_ = e.motion.x * perWindowX_, pointerY_ = e.motion.y * perWindowY_;
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
      pointerX_ = e.button.x * perWindowX_, pointerY_ = e.button.y * perWindowY_;
      bool over = overSkip(pointerX_, pointerY_);
      // A click is a press and a release on the button.
      if (e.type == SDL_MOUSEBUTTONDOWN)
        skipHeld_ = over;
      else if (skipHeld_ && over)
        skipAsked_ = true;
      // Any left release ends the press, so one that began on the button and ended elsewhere
      // cannot count later.
      if (e.type == SDL_MOUSEBUTTONUP) skipHeld_ = false;
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP: {
      // SDL gives finger positions as fractions of the window, so they scale by the output size
      // rather than by the per-window factors.
      float x = e.tfinger.x * static_cast<float>(outW_), y = e.tfinger.y * static_cast<float>(outH_);
      if (e.type == SDL_FINGERUP && overSkip(x, y)) skipAsked_ = true;
      return true;
    }
    case SDL_KEYDOWN:
      if (e.key.keysym.sym == SDLK_ESCAPE) skipAsked_ = true;
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
      if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B) skipAsked_ = true;
      return true;
    case SDL_KEYUP:
    case SDL_FINGERMOTION:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_MOUSEWHEEL:
      return true;
  }
  return false;
}

namespace {

void fillRect(SDL_Renderer* r, SDL_FRect rect, SDL_Color c) {
  SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
  SDL_RenderFillRectF(r, &rect);
}

void fillCircle(SDL_Renderer* r, float cx, float cy, float radius, SDL_Color c) {
  constexpr int kSegments = 32;
  SDL_Vertex v[kSegments + 1];
  int idx[kSegments * 3];
  v[0] = {{cx, cy}, c, {0, 0}};
  for (int i = 0; i < kSegments; ++i) {
    float a = 6.2831853f * i / kSegments;
    v[i + 1] = {{cx + radius * std::cos(a), cy + radius * std::sin(a)}, c, {0, 0}};
    // Triangles fan out from the centre, vertex 0. The modulo closes the circle: for i = 31 the
    // corners are 0, 32 and 1.
    idx[i * 3] = 0, idx[i * 3 + 1] = i + 1, idx[i * 3 + 2] = (i + 1) % kSegments + 1;
  }
  SDL_RenderGeometry(r, nullptr, v, kSegments + 1, idx, kSegments * 3);
}

}  // namespace

void SdlRewardedVideo::paint(SDL_Renderer* r, SdlPainter& painter) {
  if (!showing_) return;
  float w = static_cast<float>(outW_), h = static_cast<float>(outH_);
  float t = static_cast<float>(elapsed_);
  // A clip rectangle still set on the renderer would cut off parts of this full-output scene.
  SDL_RenderSetClipRect(r, nullptr);
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);

  // A dusk sky in bands, a sun, hills scrolling by and a runner hopping over coins.
  for (int i = 0; i < 8; ++i) {
    auto k = static_cast<Uint8>(i * 10);
    // The extra pixel of height overlaps the next band, so fractional edges leave no gap.
    fillRect(r, {0, h * i / 8, w, h / 8 + 1},
             SDL_Color{static_cast<Uint8>(30 + k * 2), static_cast<Uint8>(20 + k), static_cast<Uint8>(70 + k),
                       255});
  }
  fillCircle(r, w * 0.78f, h * (0.32f + 0.03f * std::sin(t)), h * 0.12f, SDL_Color{255, 190, 80, 255});
  float ground = h * 0.8f;
  for (int i = 0; i < 6; ++i) {
    // Six hills a quarter width apart repeat every 1.5 widths. fmod keeps the sign of a negative
    // position, so a hill past the left edge is moved on by one period: with w = 1000 and t = 5,
    // the first goes from -400 to 1100.
    float hx = std::fmod(i * w / 4 - t * w * 0.08f, w * 1.5f);
    if (hx < -w * 0.25f) hx += w * 1.5f;
    fillCircle(r, hx, ground, h * 0.22f, SDL_Color{40, 90, 70, 255});
  }
  // Painted after the hills to cover their lower halves.
  fillRect(r, {0, ground, w, h - ground}, SDL_Color{70, 50, 40, 255});
  for (int i = 0; i < 12; ++i) {
    float sx = std::fmod(i * w / 10 - t * w * 0.35f, w * 1.2f);
    if (sx < -w * 0.1f) sx += w * 1.2f;
    fillRect(r, {sx, ground, w * 0.05f, h * 0.02f}, SDL_Color{110, 80, 60, 255});
  }
  // The game's own pictures when they are loaded, plain shapes otherwise.
  static const PictureId coin = PictureCatalogue::id("coin"), runner = PictureCatalogue::id("runner-run");
  for (int i = 0; i < 5; ++i) {
    float cx = std::fmod(w * 1.1f + i * w * 0.23f - t * w * 0.35f, w * 1.15f);
    float cs = h * 0.06f;
    if (!painter.paintPicture(coin, {cx - cs / 2, ground - h * 0.1f - cs / 2, cs, cs}, t))
      fillCircle(r, cx, ground - h * 0.1f, h * 0.025f, SDL_Color{250, 215, 60, 255});
  }
  float hop = std::fabs(std::sin(t * 4.0f)) * h * 0.12f;
  float rs = h * 0.16f;
  if (!painter.paintPicture(runner, {w * 0.3f, ground - rs - hop, rs, rs}, t)) {
    float rw = h * 0.06f, rh = h * 0.1f;
    fillRect(r, {w * 0.3f, ground - rh - hop, rw, rh}, SDL_Color{230, 80, 60, 255});
    fillRect(r, {w * 0.3f + rw * 0.55f, ground - rh * 0.85f - hop, rw * 0.3f, rh * 0.2f},
             SDL_Color{255, 255, 255, 255});
  }

  SDL_Color white{255, 255, 255, 255};
  // The countdown sits between the title and the highest hop of the runner (0.52 of the height).
  painter.paintText("Runfire", {0, h * 0.08f, w, h * 0.16f}, h * 0.14f, white, TextAlign::Center, h * 0.005f);
  char line[32];
  std::snprintf(line, sizeof line, "Reward in %d", secondsLeft());
  painter.paintText(line, {0, h * 0.3f, w, h * 0.1f}, h * 0.08f, white, TextAlign::Center, h * 0.004f);

  // Progress along the bottom edge.
  float done = length_ > 0 ? static_cast<float>(std::min(1.0, elapsed_ / length_)) : 1;
  fillRect(r, {0, h - h * 0.015f, w * done, h * 0.015f}, SDL_Color{250, 215, 60, 255});

  SDL_FRect skip = skipRect();
  bool hover = overSkip(pointerX_, pointerY_);
  fillRect(r, skip, hover ? SDL_Color{255, 255, 255, 235} : SDL_Color{20, 20, 30, 200});
  SDL_SetRenderDrawColor(r, 255, 255, 255, 255);
  SDL_RenderDrawRectF(r, &skip);
  painter.paintText("Skip", skip, skip.h * 0.6f, hover ? SDL_Color{20, 20, 30, 255} : white,
                    TextAlign::Center);
}

}  // namespace rf
