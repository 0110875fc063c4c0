/*
 * Creates the window and picks a renderer for it, trying the preferred kind first and falling back
 * step by step. open() hands back a finished window or null, and the other methods use the two SDL
 * handles without checking them. Sizes come in window coordinates or output pixels, which can
 * differ on high-DPI displays.
 */
#include "platform/sdl/SdlWindow.h"

#include <SDL_image.h>

#include <cstring>

namespace rf {

std::unique_ptr<SdlWindow> SdlWindow::open(const Options& o, std::string& error) {
  // The half-built object owns its handles from here on, so each early return destroys whatever
  // was already created.
  std::unique_ptr<SdlWindow> w(new SdlWindow());
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                o.height, flags);
  if (!w->window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(w->window_, 160, 90);

  const char* driver = SDL_GetCurrentVideoDriver();
  bool software = o.software || (driver && std::strcmp(driver, "offscreen") == 0);
  if (!software) {
    w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // A driver may accelerate but refuse vsync, so this second try asks without it before falling
    // back to software.
    if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_ACCELERATED);
  }
  if (!w->renderer_) {
    w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
    w->software_ = true;
  }
  if (!w->renderer_) {
    error = std::string("cannot make a renderer: ") + SDL_GetError();
    return nullptr;
  }
  SDL_RendererInfo info;
  // Records what SDL really granted rather than what was requested, replacing the guess made
  // above.
  if (SDL_GetRendererInfo(w->renderer_, &info) == 0) {
    w->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    w->software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  }
  return w;
}

SdlWindow::~SdlWindow() {
  // The renderer belongs to the window, so it goes first.
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

int SdlWindow::refreshRate() const {
  SDL_DisplayMode mode;
  int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
    return mode.refresh_rate;
  return 60;
}

// SDL_WINDOW_FULLSCREEN_DESKTOP includes this bit, so the test holds for both kinds of fullscreen.
bool SdlWindow::isFullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

void SdlWindow::toggleFullscreen() {
  SDL_SetWindowFullscreen(window_, isFullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlWindow::windowSize(int& w, int& h) const { SDL_GetWindowSize(window_, &w, &h); }

void SdlWindow::outputSize(int& w, int& h) const {
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) windowSize(w, h);
}

bool SdlWindow::saveScreenshot(const std::string& path, std::string& error) const {
  int w = 0, h = 0;
  outputSize(w, h);
  // Sized in output pixels, not window coordinates, so the surface matches what
  // SDL_RenderReadPixels copies for a null rectangle.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
  if (!s) {
    error = std::string("cannot take a screenshot: ") + SDL_GetError();
    return false;
  }
  bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, s->pixels, s->pitch) == 0;
  if (!ok) error = std::string("cannot read the window's pixels: ") + SDL_GetError();
  if (ok && IMG_SavePNG(s, path.c_str()) != 0) {
    ok = false;
    error = "cannot write " + path + ": " + IMG_GetError();
  }
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace rf
