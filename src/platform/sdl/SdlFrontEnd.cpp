/*
 * Runs the game's desktop side on SDL: window, input, sound, drawing and the rewarded video live
 * together in one Impl that open() builds and that is dropped again if no display or window can be
 * had. After a successful open(), loadAssets() fills the painter and the sound back end, and
 * install() makes the sound and video reachable for the rest of the program. Each frame then goes
 * through poll(), realFrameTime(), paint(), present() and, where presenting does not pace the
 * loop, wait(). Most of these use impl_ unchecked, so they need that successful open(). The
 * settings functions work on files only and need no window.
 */
#include "platform/sdl/SdlFrontEnd.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Art.h"
#include "platform/Input.h"
#include "platform/Sound.h"
#include "platform/Synth.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlPainter.h"
#include "platform/sdl/SdlRewardedVideo.h"
#include "platform/sdl/SdlSoundBackend.h"
#include "platform/sdl/SdlTextCache.h"
#include "platform/sdl/SdlWindow.h"

namespace rf {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// A variable that is set but empty counts as not set.
bool hasEnv(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// Sends stderr to /dev/null while it lives.
class QuietStderr {
 public:
  QuietStderr() {
    // Text buffered before the switch must still reach the real stderr, so it is flushed first.
    // The switch is made on the descriptor itself, which also catches libraries that write to it
    // directly.
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    int null = ::open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    // Flushed while the descriptor still points at /dev/null; otherwise text buffered during the
    // quiet time would appear after the restore.
    std::fflush(stderr);
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

// SDL's libraries, shut down last.
struct SdlLibraries {
  // Set only when the matching library started, so that only those are quit; SDL_Quit runs in
  // either case.
  bool ttf = false, image = false;
  ~SdlLibraries() {
    if (image) IMG_Quit();
    if (ttf) TTF_Quit();
    SDL_Quit();
  }
};

// Sources are stopped while the world goes; the back end is taken out only
// after that, and before the sound device closes.
struct SoundInstall {
  bool installed = false;
  ~SoundInstall() {
    if (installed) installSoundBackend(nullptr);
  }
};

// An asset folder without pictures or sounds has none to load.
bool hasFolder(const std::string& assetRoot, const char* name) {
  // With the error code overload a missing or unreadable folder gives false instead of an
  // exception.
  std::error_code ec;
  return fs::is_directory(fs::path(assetRoot) / name, ec);
}

bool loadPictures(SdlPainter& painter, const std::string& assetRoot, std::string& error) {
  if (!hasFolder(assetRoot, "art")) return true;
  PictureStore art;
  bool ok = art.load(assetRoot, error);
  // addPictures stands before ok so that it runs even after a failed load: the pictures that could
  // be read are still handed over, and the result is false all the same.
  return painter.addPictures(art, error) && ok;
}

bool loadSounds(SdlSoundBackend& sound, const std::string& assetRoot, std::string& error) {
  if (!hasFolder(assetRoot, "sound")) return true;
  ClipStore clips;
  bool ok = clips.load(assetRoot, error, SdlSoundBackend::kSampleRate);
  for (const std::string& name : clips.names()) {
    const Pcm* pcm = clips.get(name);
    sound.addClip(ClipCatalogue::id(name), pcm->samples.data(), pcm->samples.size());
  }
  return ok;
}

}  // namespace

// Members in the order they are made; they go in the reverse one.
struct SdlFrontEnd::Impl {
  explicit Impl(const Bindings& b) : bindings(b) {}

  Options options;
  // Impl's own copy. The input is made from this very object, and setBindings() overwrites it in
  // place.
  Bindings bindings;
  std::unique_ptr<SdlLibraries> libs;
  SdlSoundBackend sound;
  SoundInstall soundInstall;
  // The text cache and the painter use this window's renderer, so they are declared after it and
  // destroyed before it.
  std::unique_ptr<SdlWindow> window;
  std::unique_ptr<SdlTextCache> text;
  std::unique_ptr<SdlPainter> painter;
  SdlRewardedVideo video;
  bool videoInstalled = false;
  std::unique_ptr<SdlInput> input;
  bool focused = true;
  double displayFrame = 1.0 / 60.0;
  Uint64 ticksPerSecond = 1;
  Uint64 lastFrame = 0;  // counter at the last realFrameTime()
  Uint64 lastWait = 0;   // counter when the last wait() ended
  bool firstFrame = true;

  ~Impl() {
    // Taken out only if it is still the installed one; a video service installed later by someone
    // else stays. The members are still alive while this body runs.
    if (videoInstalled && &rewardedVideo() == &video) installRewardedVideo(nullptr);
  }

  int windowedWidth = 0, windowedHeight = 0;  // the last size as a window, not fullscreen

  // True when the output's size in pixels changed since the last call.
  bool noteSize() {
    int ww, wh, pw, ph;
    window->windowSize(ww, wh);
    // Fullscreen sizes are not recorded, so the size to return to, and to save, survives a spell
    // in fullscreen.
    if (!window->isFullscreen() && ww > 0 && wh > 0) {
      windowedWidth = ww;
      windowedHeight = wh;
    }
    window->outputSize(pw, ph);
    input->setWindowSize(ww, wh, pw, ph);
    // Passes the pixels per window unit: a window 800 wide with an output 1600 wide gives 2. A
    // zero window size falls back to 1 instead of dividing by zero.
    video.setOutput(pw, ph, ww > 0 ? static_cast<float>(pw) / ww : 1,
                    wh > 0 ? static_cast<float>(ph) / wh : 1);
    const bool changed = pw != outputW || ph != outputH;
    outputW = pw, outputH = ph;
    return changed;
  }
  int outputW = 0, outputH = 0;
  bool resizedSincePoll = false;  // by a call between two polls (the settings' fullscreen)
};

bool SdlFrontEnd::hasDisplay() {
  // Looks at the environment only, so true does not promise that open() will succeed.
  return hasEnv("DISPLAY") || hasEnv("WAYLAND_DISPLAY") || hasEnv("SDL_VIDEODRIVER");
}

std::variant<Bindings, std::string> SdlFrontEnd::loadInputSettings(const fs::path& file,
                                                                   const fs::path& dataDir) {
  // A file named explicitly is read as it is; defaults are written only for the one in the data
  // folder.
  if (!file.empty()) return SdlInput::loadSettings(file);
  fs::path path = dataDir / kInputFile;
  std::error_code ec;
  // symlink_status: a link, even a dangling one, is something already there.
  if (!fs::exists(fs::symlink_status(path, ec))) {
    fs::create_directories(dataDir, ec);
    // O_EXCL with O_CREAT never follows a link: the defaults are written in
    // the data folder itself or not at all.
    const std::string text = Bindings::defaultsText();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    // write() may take only part of the text, so the loop goes on from done. An interrupted call
    // is repeated; a result of 0 or another error ends it as failed.
    for (size_t done = 0; ok && done < text.size();) {
      const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      if (ok) done += static_cast<size_t>(n);
    }
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (!ok) std::fprintf(stderr, "runfire: cannot write the default input settings to %s\n", path.c_str());
  }
  return SdlInput::loadSettings(path);
}

namespace {
using Edit = Bindings::Edit;
// The value travels as an untyped pointer, so each caller's lambda must cast it back to exactly
// the type whose address was passed.
bool rewriteSettings(const fs::path& path, Edit edit, const void* what, std::string& error) {
  return Bindings::rewriteFile(path, edit, what, error);
}
}  // namespace

bool SdlFrontEnd::saveWindowPrefs(const fs::path& path, const Bindings::WindowPrefs& w, std::string& error) {
  Edit edit = [](std::string_view t, const void* p, std::string* e) {
    return Bindings::withWindow(t, *static_cast<const Bindings::WindowPrefs*>(p), e);
  };
  return rewriteSettings(path, edit, &w, error);
}

bool SdlFrontEnd::saveVolumes(const fs::path& path, float music, float effects, std::string& error) {
  // The order here, music then effects, must match the indexes read in the lambda.
  const float v[2] = {music, effects};
  Edit edit = [](std::string_view t, const void* p, std::string* e) {
    const float* v = static_cast<const float*>(p);
    return Bindings::withVolumes(t, v[0], v[1], e);
  };
  return rewriteSettings(path, edit, v, error);
}

void SdlFrontEnd::setBindings(const Bindings& bindings) {
  if (!impl_ || !impl_->input) return;
  // The new bindings must be in place before the input is told that its keys changed.
  impl_->bindings = bindings;
  impl_->input->keysChanged();
}

bool SdlFrontEnd::saveButton(const fs::path& path, const Bindings::Button& b, std::string& error) {
  Edit edit = [](std::string_view t, const void* p, std::string* e) {
    return Bindings::withButton(t, *static_cast<const Bindings::Button*>(p), e);
  };
  return rewriteSettings(path, edit, &b, error);
}

// Changes the running sound only; saveVolumes() is what writes the file.
void SdlFrontEnd::setVolumes(float music, float effects) {
  if (impl_) impl_->sound.setVolumes(music, effects);
}

void SdlFrontEnd::setFullscreen(bool on) {
  if (!impl_ || !impl_->window || impl_->window->isFullscreen() == on) return;
  impl_->window->toggleFullscreen();
  // noteSize() has already stored the new size, so the size event SDL sends for it will find no
  // change. The flag carries the news to the next poll().
  if (impl_->noteSize()) impl_->resizedSincePoll = true;
}

// In fullscreen the width and height are those of the last windowed state. Before open() the
// result is the default preferences.
Bindings::WindowPrefs SdlFrontEnd::windowPrefs() const {
  Bindings::WindowPrefs w;
  if (!impl_ || !impl_->window) return w;
  w.fullscreen = impl_->window->isFullscreen();
  if (impl_->windowedWidth > 0 && impl_->windowedHeight > 0) {
    w.width = impl_->windowedWidth;
    w.height = impl_->windowedHeight;
  }
  return w;
}

SdlFrontEnd::SdlFrontEnd() = default;
SdlFrontEnd::~SdlFrontEnd() = default;

bool SdlFrontEnd::open(const Options& options, const Bindings& bindings, Input& in, std::string& whyNot) {
  impl_ = std::make_unique<Impl>(bindings);
  Impl& m = *impl_;
  m.options = options;

  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the program's own save and quit cleanly
  // Keeps mouse clicks from arriving a second time as touch events.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // Made before SDL_Init so that dropping Impl also cleans up after a failed start. The error text
  // is read before that happens.
  m.libs = std::make_unique<SdlLibraries>();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
    whyNot = std::string("no display found (") + SDL_GetError() + ")";
    impl_.reset();
    return false;
  }
  m.libs->ttf = TTF_Init() == 0;
  m.libs->image = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;

  {
    std::string why;
    {
      QuietStderr quiet;  // the sound libraries' own complaints; ours is the line below
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        why = SDL_GetError();
      else if (!m.sound.open(&why))
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // Printed after the quiet block has ended, or this line would be lost too. A missing sound
    // device does not make open() fail.
    if (!m.sound.isOpen())
      std::fprintf(stderr, "runfire: no sound device (%s); running silently\n", why.c_str());
  }
  m.sound.setVolumes(m.bindings.musicVolume(), m.bindings.effectsVolume());

  SdlWindow::Options wo;
  // A positive size in the options wins over the saved one: 0 with a saved 1280 gives 1280.
  // Fullscreen is on if either asks for it, so the options cannot switch a saved fullscreen off.
  wo.width = options.windowWidth > 0 ? options.windowWidth : m.bindings.window().width;
  wo.height = options.windowHeight > 0 ? options.windowHeight : m.bindings.window().height;
  wo.fullscreen = options.fullscreen || m.bindings.window().fullscreen;
  m.window = SdlWindow::open(wo, whyNot);
  if (!m.window) {
    impl_.reset();
    return false;
  }
  SDL_Renderer* renderer = m.window->renderer();
  m.text = std::make_unique<SdlTextCache>(renderer, kFontPath);
  if (!m.text->isOpen()) std::fprintf(stderr, "runfire: %s; texts are not shown\n", m.text->error().c_str());
  m.painter = std::make_unique<SdlPainter>(renderer, m.text->isOpen() ? m.text.get() : nullptr);
  m.video.setAlwaysFails(options.videoFails);
  m.input = std::make_unique<SdlInput>(m.bindings, in);
  // Seeds the windowed size for a start in fullscreen, where noteSize() records none.
  m.windowedWidth = wo.width;
  m.windowedHeight = wo.height;
  m.noteSize();
  m.displayFrame = 1.0 / m.window->refreshRate();
  m.ticksPerSecond = SDL_GetPerformanceFrequency();
  m.lastFrame = m.lastWait = SDL_GetPerformanceCounter();
  return true;
}

bool SdlFrontEnd::loadAssets(const std::string& assetRoot, std::string& broken) {
  // Kept in two variables so that the sounds are loaded even when a picture is broken.
  bool pictures = loadPictures(*impl_->painter, assetRoot, broken);
  bool sounds = loadSounds(impl_->sound, assetRoot, broken);
  return pictures && sounds;
}

void SdlFrontEnd::install() {
  Impl& m = *impl_;
  installRewardedVideo(&m.video);
  m.videoInstalled = true;
  if (m.sound.isOpen()) {
    installSoundBackend(&m.sound);
    m.soundInstall.installed = true;
  }
}

SdlFrontEnd::Events SdlFrontEnd::poll() {
  Impl& m = *impl_;
  Events out;
  out.resized = m.resizedSincePoll;
  m.resizedSincePoll = false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) {
      out.closed = true;
      continue;
    }
    if (e.type == SDL_WINDOWEVENT) {
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Fixed frames ignore focus altogether, and a repeated event changes nothing. Losing and
          // regaining focus within one poll sets both flags.
          if (m.options.fixedFrames || !m.focused) break;
          m.focused = false;
          m.input->releaseAll();
          m.video.setPaused(true);
          out.focusLost = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          if (m.options.fixedFrames || m.focused) break;
          m.focused = true;
          m.video.setPaused(false);
          out.focusGained = true;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          if (m.noteSize()) out.resized = true;
          break;
      }
      continue;
    }
    // Key repeats are skipped, or holding F11 would flip the mode again and again. The key press
    // that toggles is not passed on to the game.
    if (e.type == SDL_KEYDOWN && !e.key.repeat &&
        (e.key.keysym.sym == SDLK_F11 ||
         (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT) != 0))) {
      m.window->toggleFullscreen();
      if (m.noteSize()) out.resized = true;
      continue;
    }
    // The video sees events first; what it takes never reaches the game's input.
    if (m.video.handle(e)) continue;
    m.input->handle(e);
  }
  return out;
}

double SdlFrontEnd::realFrameTime() {
  Impl& m = *impl_;
  Uint64 now = SDL_GetPerformanceCounter();
  // The first frame counts as one display frame, so the time spent loading since open() does not
  // become a huge step.
  double dt = m.firstFrame ? m.displayFrame : static_cast<double>(now - m.lastFrame) / m.ticksPerSecond;
  m.firstFrame = false;
  m.lastFrame = now;
  return dt;
}

void SdlFrontEnd::paint(const DrawList* list, double gameSeconds) {
  Impl& m = *impl_;
  if (list) m.painter->paint(*list, gameSeconds);
  // Painted after the list, so the video lies on top; with a null list it is painted alone.
  m.video.paint(m.window->renderer(), *m.painter);
  m.text->endFrame();
}

bool SdlFrontEnd::saveScreenshot(const std::string& path, std::string& error) {
  return impl_->window->saveScreenshot(path, error);
}

void SdlFrontEnd::present() { SDL_RenderPresent(impl_->window->renderer()); }

// When false, present() cannot be relied on to hold the loop to the display's rate, as with a
// minimized window.
bool SdlFrontEnd::presentWaits() const {
  bool minimized = (SDL_GetWindowFlags(impl_->window->window()) & SDL_WINDOW_MINIMIZED) != 0;
  return impl_->window->hasVsync() && !minimized;
}

double SdlFrontEnd::displayFrameTime() const { return impl_->displayFrame; }

void SdlFrontEnd::wait(double seconds) {
  Impl& m = *impl_;
  // Measured from the end of the last wait, so the frame's own work counts: with 0.0167 asked and
  // 0.010 spent, the delay is 6 ms, the fraction being cut off. A frame that took longer gets no
  // delay, and the excess is not carried over.
  double spent = static_cast<double>(SDL_GetPerformanceCounter() - m.lastWait) / m.ticksPerSecond;
  if (spent < seconds) SDL_Delay(static_cast<Uint32>((seconds - spent) * 1000));
  m.lastWait = SDL_GetPerformanceCounter();
}

}  // namespace rf
