#pragma once
// The game window and its renderer.
//
// The renderer is accelerated with vsync when the driver offers one, and
// SDL's software renderer otherwise (always with the offscreen video driver,
// which has nothing to accelerate). SDL_Init with video must have run.

#include <SDL.h>

#include <memory>
#include <string>

namespace rf {

class SdlWindow {
 public:
  struct Options {
    std::string title = "Runfire";
    int width = 1280, height = 720;  // window coordinates, when not fullscreen
    bool fullscreen = false;         // fullscreen on the desktop's resolution
    bool software = false;           // the software renderer even with a display
  };

  // Null, with SDL's reason in error, when no window or renderer can be made.
  static std::unique_ptr<SdlWindow> open(const Options& options, std::string& error);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  SDL_Window* window() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_; }
  bool hasVsync() const { return vsync_; }
  bool isSoftware() const { return software_; }
  // The display's refresh rate in Hz (60 when it does not say).
  int refreshRate() const;

  void toggleFullscreen();
  bool isFullscreen() const;
  // In window coordinates, and the renderer's output in pixels.
  void windowSize(int& w, int& h) const;
  void outputSize(int& w, int& h) const;

  // Writes what has been rendered since the last present as PNG: call it
  // after painting and before SDL_RenderPresent.
  bool saveScreenshot(const std::string& path, std::string& error) const;

 private:
  SdlWindow() = default;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool vsync_ = false;
  bool software_ = false;
};

}  // namespace rf
