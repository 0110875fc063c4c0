#pragma once
// Lines of text as SDL textures, made only when a line's text or size
// changes.
//
// A line is rendered once, white on transparent, and painted with a colour
// modulation, so a label that fades or changes colour keeps its texture. A
// line not asked for during kKeepFrames frames is dropped at the next
// endFrame(), and so is the least recently used one when more than
// kMaxLines are kept. Looking up a kept line allocates nothing.
//
// The cache belongs to one SDL_Renderer and must be destroyed before it.
// Everything runs on the thread that renders.

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace rf {

class SdlTextCache {
 public:
  static constexpr int kKeepFrames = 120;
  static constexpr size_t kMaxLines = 256;
  // Line heights are kept between these, in pixels.
  static constexpr int kMinHeight = 4, kMaxHeight = 400;

  struct Line {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;  // pixels
  };

  // Opens the font (a TrueType file); TTF_Init must have run. On failure
  // isOpen() is false, error() says why and every line is empty.
  SdlTextCache(SDL_Renderer* renderer, const std::string& fontPath);
  ~SdlTextCache();
  SdlTextCache(const SdlTextCache&) = delete;
  SdlTextCache& operator=(const SdlTextCache&) = delete;

  bool isOpen() const { return font_ != nullptr; }
  const std::string& error() const { return error_; }

  // The line of text drawn so that one line is lineHeight pixels high (the
  // height is rounded and kept within the limits). Null for an empty text or
  // without a font. The texture stays valid until the next endFrame().
  const Line* get(std::string_view text, float lineHeight);

  // Ends a frame: drops lines that were not used recently.
  void endFrame();

  // For tests: lines kept, and textures made since the start.
  size_t size() const { return lines_.size(); }
  uint64_t rendered() const { return rendered_; }

 private:
  struct Entry {
    std::string text;
    int height = 0;
    Line line;
    uint64_t lastUsed = 0;
  };
  static uint64_t keyOf(std::string_view text, int height);
  void drop(std::unordered_map<uint64_t, Entry>::iterator it);

  SDL_Renderer* renderer_;
  TTF_Font* font_ = nullptr;
  float heightPerPoint_ = 1;  // line height in pixels per font point
  int pointSize_ = 0;         // the size the font is set to now
  std::unordered_map<uint64_t, Entry> lines_;
  uint64_t frame_ = 1;
  uint64_t rendered_ = 0;
  std::string error_;
};

}  // namespace rf
