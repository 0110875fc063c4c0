#include "app/Desktop.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "app/Headless.h"
#include "app/Script.h"
#include "app/Session.h"
#include "platform/Art.h"
#include "platform/Drawing.h"
#include "platform/Input.h"
#include "platform/SettingsStore.h"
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

constexpr double kScreenshotFrame = 1.0 / 60.0;
constexpr double kDueSlack = 0.5 * kScreenshotFrame;
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* kInputFile = "input.json";

bool hasEnv(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// Sends stderr to /dev/null while it lives.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    int null = ::open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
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
  bool ttf = false, image = false;
  ~SdlLibraries() {
    if (image) IMG_Quit();
    if (ttf) TTF_Quit();
    SDL_Quit();
  }
};

// The input settings: the file named on the command line, or input.json in
// the data folder, written out with the defaults when it is missing there.
std::variant<Bindings, std::string> loadInputSettings(const Options& o) {
  if (!o.settingsFile.empty()) return SdlInput::loadSettings(o.settingsFile);
  fs::path dir = o.dataDir.empty() ? defaultDataDir() : fs::path(o.dataDir);
  fs::path file = dir / kInputFile;
  std::error_code ec;
  if (!fs::exists(file, ec)) {
    fs::create_directories(dir, ec);
    std::ofstream out(file);
    out << Bindings::defaultsText();
    if (!out) std::fprintf(stderr, "runfire: cannot write the default input settings to %s\n", file.c_str());
  }
  return SdlInput::loadSettings(file);
}

// Pausing when the window loses focus: the game's own pause operation when
// the scene has one (it shows the pause panel, and the player resumes from
// it), otherwise time scale 0 until the focus comes back.
class FocusPause {
 public:
  void focusLost(World& w) {
    if (paused_ || w.time().timeScale == 0) return;  // frozen already: paused, or a video shows
    if (callGamePause(w)) return;
    saved_ = w.time().timeScale;
    w.time().timeScale = 0;
    paused_ = true;
  }
  void focusGained(World& w) {
    if (!paused_) return;
    paused_ = false;
    if (w.time().timeScale == 0) w.time().timeScale = saved_;
  }

 private:
  static bool callGamePause(World& w) {
    const TypeDesc* type = TypeRegistry::instance().find("ControlarGUI");
    Component* c = type ? w.findComponent(*type) : nullptr;
    const OpDesc* op = c ? c->type().op("Pause") : nullptr;
    if (!op || op->arg != ArgKind::None) return false;
    op->call(*c, OpArg{});
    return true;
  }
  bool paused_ = false;
  double saved_ = 1;
};

// An asset folder without pictures or sounds has none to load.
bool hasFolder(const std::string& assetRoot, const char* name) {
  std::error_code ec;
  return fs::is_directory(fs::path(assetRoot) / name, ec);
}

bool loadPictures(SdlPainter& painter, const std::string& assetRoot, std::string& error) {
  if (!hasFolder(assetRoot, "art")) return true;
  PictureStore art;
  bool ok = art.load(assetRoot, error);
  for (const std::string& name : art.names()) {
    const rf::Image* img = art.get(name);
    SdlPainter::Picture p;
    p.width = img->width;
    p.height = img->height;
    p.frames = img->frames;
    p.rgba = img->rgba.data();
    p.framesPerSecond = img->framesPerSecond;
    p.pixelsPerUnit = img->pixelsPerUnit;
    p.sliceLeft = img->slice.left, p.sliceTop = img->slice.top;
    p.sliceRight = img->slice.right, p.sliceBottom = img->slice.bottom;
    std::string why;
    if (!painter.addPicture(name, p, &why)) {
      error += why + "\n";
      ok = false;
    }
  }
  return ok;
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

int runDesktop(const Options& o) {
  // Without any display SDL would fail anyway; say so plainly and play headless.
  if (!hasEnv("DISPLAY") && !hasEnv("WAYLAND_DISPLAY") && !hasEnv("SDL_VIDEODRIVER")) {
    std::fprintf(stderr, "runfire: no display found; running the headless program\n");
    return runHeadless(o);
  }

  auto settings = loadInputSettings(o);
  if (auto* e = std::get_if<std::string>(&settings)) {
    std::fprintf(stderr, "runfire: %s\n", e->c_str());
    return 2;
  }
  const Bindings bindings = std::get<Bindings>(std::move(settings));

  RunStart start;
  if (!prepareRun(o, start)) return 2;
  const Script& script = start.script;
  const uint64_t seed = start.seed;
  const std::string& scene = start.scene;

  // A screenshot runs fixed frames, as the headless program does; a window
  // runs until it is closed unless told how long.
  bool screenshot = !o.screenshot.empty();
  std::optional<long> frameLimit;
  std::optional<double> secondsLimit;
  if (o.frames)
    frameLimit = *o.frames;
  else if (o.seconds && screenshot)
    frameLimit = static_cast<long>(*o.seconds * 60.0 + 0.5);
  else if (o.seconds)
    secondsLimit = *o.seconds;
  else if (screenshot && !script.actions.empty())
    frameLimit = static_cast<long>((script.actions.back().time + 1.0) * 60.0 + 0.5);
  else if (screenshot)
    frameLimit = 60;

  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // ours save and quit cleanly
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  auto libs = std::make_unique<SdlLibraries>();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
    std::fprintf(stderr, "runfire: no display found (%s); running the headless program\n", SDL_GetError());
    libs.reset();
    return runHeadless(o);
  }
  libs->ttf = TTF_Init() == 0;
  libs->image = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;

  SdlSoundBackend sound;
  {
    std::string why;
    {
      QuietStderr quiet;  // the sound libraries' own complaints; ours is the line below
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        why = SDL_GetError();
      else if (!sound.open(&why))
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (!sound.isOpen())
      std::fprintf(stderr, "runfire: no sound device (%s); running silently\n", why.c_str());
  }
  sound.setVolumes(bindings.musicVolume(), bindings.effectsVolume());
  // Sources are stopped while the session's world goes; the back end is
  // taken out only after that.
  struct SoundInstall {
    ~SoundInstall() { installSoundBackend(nullptr); }
  } soundInstall;

  SdlWindow::Options wo;
  wo.width = o.windowWidth > 0 ? o.windowWidth : bindings.window().width;
  wo.height = o.windowHeight > 0 ? o.windowHeight : bindings.window().height;
  wo.fullscreen = o.fullscreen || bindings.window().fullscreen;
  std::string error;
  std::unique_ptr<SdlWindow> window = SdlWindow::open(wo, error);
  if (!window) {
    std::fprintf(stderr, "runfire: %s; running the headless program\n", error.c_str());
    libs.reset();
    return runHeadless(o);
  }
  SDL_Renderer* renderer = window->renderer();
  auto text = std::make_unique<SdlTextCache>(renderer, kFontPath);
  if (!text->isOpen()) std::fprintf(stderr, "runfire: %s; texts are not shown\n", text->error().c_str());
  auto painter = std::make_unique<SdlPainter>(renderer, text->isOpen() ? text.get() : nullptr);
  SdlRewardedVideo video;
  video.setAlwaysFails(o.videoFails || (o.video && *o.video == VideoResult::Failed));

  Input& in = input();
  SdlInput sdlInput(bindings, in);
  auto noteSize = [&] {
    int ww, wh, pw, ph;
    window->windowSize(ww, wh);
    window->outputSize(pw, ph);
    sdlInput.setWindowSize(ww, wh, pw, ph);
    video.setOutput(pw, ph, ww > 0 ? static_cast<float>(pw) / ww : 1,
                    wh > 0 ? static_cast<float>(ph) / wh : 1);
  };
  noteSize();  // cameras fit their viewport to the screen as the scene loads

  Session session(o);
  if (!session.start(scene, seed, error)) {
    std::fprintf(stderr, "runfire: %s\n", error.c_str());
    return 1;
  }
  World& world = session.world();
  installRewardedVideo(&video);
  {
    std::string broken;
    bool pictures = loadPictures(*painter, world.assetRoot(), broken);
    bool sounds = loadSounds(sound, world.assetRoot(), broken);
    if (!pictures || !sounds) {
      std::fprintf(stderr, "runfire: the game data is broken:\n%s", broken.c_str());
      return 1;
    }
  }
  if (sound.isOpen()) installSoundBackend(&sound);

  installQuitSignals();
  ScriptPlayer player(script);
  FocusPause pause;
  bool focused = true;
  const double displayFrame = 1.0 / window->refreshRate();
  const Uint64 ticksPerSecond = SDL_GetPerformanceFrequency();
  Uint64 last = SDL_GetPerformanceCounter();
  double clock = 0;  // real seconds since the first frame, as the script counts them
  long frame = 0;
  int exitCode = 0;
  bool running = true;
  while (running && !quitRequested()) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) {
        running = false;
        continue;
      }
      if (e.type == SDL_WINDOWEVENT) {
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_LOST:
            if (screenshot || !focused) break;
            focused = false;
            sdlInput.releaseAll();
            pause.focusLost(world);
            video.setPaused(true);
            session.settings().flush();
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (screenshot || focused) break;
            focused = true;
            pause.focusGained(world);
            video.setPaused(false);
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            noteSize();
            break;
        }
        continue;
      }
      if (e.type == SDL_KEYDOWN && !e.key.repeat &&
          (e.key.keysym.sym == SDLK_F11 ||
           (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT) != 0))) {
        window->toggleFullscreen();
        continue;
      }
      if (video.handle(e)) continue;
      sdlInput.handle(e);
    }
    if (!running) break;

    double dt;
    if (screenshot) {
      dt = kScreenshotFrame;
    } else {
      Uint64 now = SDL_GetPerformanceCounter();
      dt = frame == 0 ? displayFrame : static_cast<double>(now - last) / ticksPerSecond;
      last = now;
    }
    for (const ScriptAction& a : player.due(clock + kDueSlack))
      if (a.kind != ScriptActionKind::Checksum) session.apply(a);

    world.frame(dt);
    clock += dt;
    ++frame;

    if (const DrawSystem* ds = world.system<DrawSystem>()) painter->paint(ds->drawList(), world.time().time);
    video.paint(renderer, *painter);
    text->endFrame();

    bool lastFrame = (frameLimit && frame >= *frameLimit) || (secondsLimit && clock + 1e-9 >= *secondsLimit);
    if (lastFrame) {
      running = false;
      if (screenshot && !window->saveScreenshot(o.screenshot, error)) {
        std::fprintf(stderr, "runfire: %s\n", error.c_str());
        exitCode = 1;
      }
    }
    SDL_RenderPresent(renderer);

    bool minimized = (SDL_GetWindowFlags(window->window()) & SDL_WINDOW_MINIMIZED) != 0;
    if (!screenshot && (!window->hasVsync() || minimized)) {
      // Without vsync (or while nothing is shown), keep to the display's rate instead of spinning.
      double spent = static_cast<double>(SDL_GetPerformanceCounter() - last) / ticksPerSecond;
      if (spent < displayFrame) SDL_Delay(static_cast<Uint32>((displayFrame - spent) * 1000));
    }
  }
  if (o.report) std::cout << session.report(static_cast<uint64_t>(frame)).dump(2) << std::endl;
  session.settings().flush();
  return exitCode;
}

}  // namespace rf
