/*
 * Turns text into textures and keeps them in a hash map keyed by text and rounded pixel height.
 * get() returns a kept line, or renders one and stores it, stamping it with the current frame
 * number. endFrame() uses those stamps to drop old lines and then advances the frame, so it has to
 * be called once per frame for lines to age.
 */
#include "platform/sdl/SdlTextCache.h"

#include <algorithm>
#include <cmath>

namespace rf {

namespace {
constexpr int kProbePoints = 100;
}

SdlTextCache::SdlTextCache(SDL_Renderer* renderer, const std::string& fontPath) : renderer_(renderer) {
  font_ = TTF_OpenFont(fontPath.c_str(), kProbePoints);
  if (!font_) {
    error_ = "cannot open the font " + fontPath + ": " + TTF_GetError();
    return;
  }
  pointSize_ = kProbePoints;
  // Measured once at 100 points and used as a ratio: a font 120 pixels high there gives 1.2, so
  // get() asks for 30 points to fill a 36-pixel line.
  heightPerPoint_ = static_cast<float>(TTF_FontHeight(font_)) / kProbePoints;
  if (heightPerPoint_ <= 0) heightPerPoint_ = 1;
  lines_.reserve(kMaxLines * 2);
}

SdlTextCache::~SdlTextCache() {
  for (auto& [key, e] : lines_) SDL_DestroyTexture(e.line.texture);
  if (font_) TTF_CloseFont(font_);
}

// Different lines can share a key, which is why get() also compares the stored text and height.
uint64_t SdlTextCache::keyOf(std::string_view text, int height) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return (h ^ static_cast<uint64_t>(height)) * 1099511628211ull;
}

void SdlTextCache::drop(std::unordered_map<uint64_t, Entry>::iterator it) {
  SDL_DestroyTexture(it->second.line.texture);
  lines_.erase(it);
}

const SdlTextCache::Line* SdlTextCache::get(std::string_view text, float lineHeight) {
  if (!font_ || text.empty()) return nullptr;
  int height = std::clamp(static_cast<int>(std::lround(lineHeight)), kMinHeight, kMaxHeight);
  uint64_t key = keyOf(text, height);
  auto it = lines_.find(key);
  if (it != lines_.end() && it->second.height == height && it->second.text == text) {
    it->second.lastUsed = frame_;
    return &it->second.line;
  }
  // A new line, or another line that hashed alike (it is replaced).
  if (it != lines_.end()) drop(it);

  int points = std::max(1, static_cast<int>(std::lround(height / heightPerPoint_)));
  // The size is set only when it differs from the last one; if setting fails, pointSize_ still
  // holds the old size and the next call tries again.
  if (points != pointSize_ && TTF_SetFontSize(font_, points) == 0) pointSize_ = points;
  std::string owned(text);
  SDL_Surface* s = TTF_RenderUTF8_Blended(font_, owned.c_str(), SDL_Color{255, 255, 255, 255});
  if (!s) return nullptr;
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
  Entry e;
  e.text = std::move(owned);
  e.height = height;
  e.line = {t, s->w, s->h};
  e.lastUsed = frame_;
  SDL_FreeSurface(s);
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  ++rendered_;
  return &lines_.insert_or_assign(key, std::move(e)).first->second.line;
}

void SdlTextCache::endFrame() {
  for (auto it = lines_.begin(); it != lines_.end();) {
    // The successor is taken first because drop() erases the entry and invalidates its iterator.
    auto next = std::next(it);
    if (frame_ - it->second.lastUsed >= kKeepFrames) drop(it);
    it = next;
  }
  while (lines_.size() > kMaxLines) {
    auto oldest = std::min_element(lines_.begin(), lines_.end(), [](const auto& a, const auto& b) {
      return a.second.lastUsed < b.second.lastUsed;
    });
    drop(oldest);
  }
  ++frame_;
}

}  // namespace rf
