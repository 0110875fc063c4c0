#pragma once
// What the SDL back end's tests share: SDL started on its offscreen and dummy
// drivers (no display or sound card needed), and a software renderer drawing
// into a surface whose pixels a test reads.

#ifdef RUNFIRE_HAVE_SDL

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>

namespace rftest {

// Starts SDL once for the test program, on drivers that need no hardware.
inline void startSdl() {
  static const bool started = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    TTF_Init();
    return true;
  }();
  (void)started;
}

constexpr const char* kTestFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

inline std::string toString(Rgb c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

inline void PrintTo(Rgb c, std::ostream* os) { *os << toString(c); }

// Channels within tol of each other (blending and rounding differ by a unit or two).
inline bool near(Rgb a, Rgb b, int tol = 3) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

// A software renderer on a surface of w × h pixels.
class Offscreen {
 public:
  Offscreen(int w, int h) : w_(w), h_(h) {
    startSdl();
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
  }
  ~Offscreen() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }
  Offscreen(const Offscreen&) = delete;
  Offscreen& operator=(const Offscreen&) = delete;

  SDL_Renderer* renderer() const { return renderer_; }
  int width() const { return w_; }
  int height() const { return h_; }

  // The pixel at x from the left, y from the bottom (the engine's screen pixels).
  Rgb at(int x, int yUp) const {
    int row = h_ - 1 - yUp;
    auto* p = static_cast<const uint8_t*>(surface_->pixels) + row * surface_->pitch + x * 4;
    uint32_t v = *reinterpret_cast<const uint32_t*>(p);
    return {static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255), static_cast<int>(v & 255)};
  }

 private:
  int w_, h_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

}  // namespace rftest

#endif  // RUNFIRE_HAVE_SDL
