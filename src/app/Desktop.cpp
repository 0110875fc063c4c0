/*
 * Plays the game in an SDL window, from loading the settings to the exit code. runDesktop opens
 * the window, installs the player's preferences, starts the session, loads the assets and then
 * hands control to the RunLoop. The loop reaches the window through the Window class, which passes
 * events to the session and draws and paces frames. DesktopPrefs carries changed settings to the
 * window and the settings file. These objects refer to one another by reference, so their order of
 * declaration in runDesktop matters.
 */
#include "app/Desktop.h"

#include <cstdio>
#include <filesystem>

#include "app/FocusPause.h"
#include "app/Session.h"
#include "platform/Drawing.h"
#include "platform/Input.h"
#include "platform/PlayerPrefs.h"
#include "platform/SettingsStore.h"
#include "platform/sdl/SdlFrontEnd.h"

namespace rf {

namespace {

// The settings screen's changes: applied to the sound, the window and the
// keyboard at once, and written into the settings file.
class DesktopPrefs final : public PlayerPrefs {
 public:
  DesktopPrefs(SdlFrontEnd& sdl, std::filesystem::path file) : sdl_(sdl), file_(std::move(file)) {}
  // F11 changes the window behind the settings' back.
  void follow() { reset(musicVolume(), effectsVolume(), sdl_.windowPrefs().fullscreen); }

 protected:
  // With a button, only that key binding changed; with null, the volumes and fullscreen are
  // applied and saved. The change takes effect before it is written, so a failed write costs a
  // message but not the setting for this run.
  void changed(const Bindings::Button* button) override {
    std::string error;
    if (button) {
      sdl_.setBindings(bindings());
      if (!SdlFrontEnd::saveButton(file_, *button, error))
        std::fprintf(stderr, "runfire: %s\n", error.c_str());
      return;
    }
    sdl_.setVolumes(musicVolume(), effectsVolume());
    sdl_.setFullscreen(isFullscreen());
    // If the volumes cannot be written, the window's state is not tried and the first error is the
    // one printed.
    if (!SdlFrontEnd::saveVolumes(file_, musicVolume(), effectsVolume(), error) ||
        !SdlFrontEnd::saveWindowPrefs(file_, sdl_.windowPrefs(), error))
      std::fprintf(stderr, "runfire: %s\n", error.c_str());
  }

 private:
  SdlFrontEnd& sdl_;
  std::filesystem::path file_;
};

// The run loop's view of the window: what its events mean for the session,
// and how a frame is shown and paced.
class Window final : public FrontEnd {
 public:
  Window(SdlFrontEnd& sdl, Session& session, const Options& o, bool fixedClock, DesktopPrefs& prefs)
      : sdl_(sdl), session_(session), prefs_(prefs), screenshot_(o.screenshot), fixedClock_(fixedClock) {}

  bool poll() override {
    SdlFrontEnd::Events e = sdl_.poll();
    // Comes after the poll, so that a fullscreen toggle among the events just handled is already
    // visible.
    prefs_.follow();
    pause_.onWindowEvents(session_, e.focusLost, e.focusGained, e.resized);
    return !e.closed;
  }

  double realFrameTime() override { return sdl_.realFrameTime(); }

  // Returns false only if the screenshot could not be saved. The picture is taken between painting
  // and presenting, while the painted frame is still the current one.
  bool present(bool last) override {
    World& world = session_.world();
    const DrawSystem* ds = world.system<DrawSystem>();
    sdl_.paint(ds ? &ds->drawList() : nullptr, world.time().time);
    bool ok = true;
    if (last && !screenshot_.empty()) {
      std::string error;
      ok = sdl_.saveScreenshot(screenshot_, error);
      if (!ok) std::fprintf(stderr, "runfire: %s\n", error.c_str());
    }
    sdl_.present();
    if (screenshot_.empty()) {
      // A replay or a record keeps to its fixed frames; a real clock only
      // needs to keep from spinning where vsync does not wait (or nothing is shown).
      if (fixedClock_)
        sdl_.wait(RunLoop::kFrameTime);
      else if (!sdl_.presentWaits())
        sdl_.wait(sdl_.displayFrameTime());
    }
    return ok;
  }

 private:
  SdlFrontEnd& sdl_;
  Session& session_;
  DesktopPrefs& prefs_;
  FocusPause pause_;
  std::string screenshot_;
  bool fixedClock_;
};

constexpr long kScreenshotFrames = 60;

}  // namespace

DesktopRun runDesktop(const Options& o, const RunStart& start) {
  DesktopRun out;
  if (!SdlFrontEnd::hasDisplay()) {
    out.noWindow = "no display found";
    return out;
  }
  // From here on failures are told by the exit code; only a window that does not open sets this
  // back to false.
  out.ran = true;
  std::filesystem::path dataDir = o.dataDir.empty() ? defaultDataDir() : std::filesystem::path(o.dataDir);
  auto settings = SdlFrontEnd::loadInputSettings(o.settingsFile, dataDir);
  if (auto* e = std::get_if<std::string>(&settings)) {
    std::fprintf(stderr, "runfire: %s\n", e->c_str());
    out.exitCode = 2;
    return out;
  }

  bool screenshot = !o.screenshot.empty();
  bool fixedClock = screenshot || RunLoop::needsFixedClock(o, start.script);
  RunLength length;
  // A fixed clock without --frames or --seconds leaves length at its default, unless a screenshot
  // is wanted, which has its own fallback of 60 frames.
  if (screenshot) {
    length = RunLoop::fixedLength(o, start.script, kScreenshotFrames);
  } else if (fixedClock) {
    if (o.frames || o.seconds) length = RunLoop::fixedLength(o, start.script, 0);
  } else {
    length.frames = o.frames;
    length.seconds = o.seconds;
  }

  SdlFrontEnd sdl;
  SdlFrontEnd::Options so;
  so.windowWidth = o.windowWidth;
  so.windowHeight = o.windowHeight;
  so.fullscreen = o.fullscreen;
  so.fixedFrames = screenshot;
  so.videoFails = o.videoFails || (o.video && *o.video == VideoResult::Failed);
  if (!sdl.open(so, std::get<Bindings>(settings), input(), out.noWindow)) {
    out.ran = false;
    return out;
  }

  // What the window opened with (the settings file, or --window and
  // --fullscreen for this run); what the player changes in it is remembered.
  const Bindings::WindowPrefs opened = sdl.windowPrefs();
  const std::filesystem::path settingsFile =
      o.settingsFile.empty() ? dataDir / SdlFrontEnd::kInputFile : std::filesystem::path(o.settingsFile);
  DesktopPrefs prefs(sdl, settingsFile);
  const Bindings& read = std::get<Bindings>(settings);
  // The volumes come from the file, but fullscreen from the opened window, since --fullscreen may
  // have overruled the file.
  prefs.reset(read.musicVolume(), read.effectsVolume(), opened.fullscreen);
  prefs.resetBindings(read);
  installPlayerPrefs(&prefs);
  // Declared after prefs, so on every return below the global pointer is cleared before prefs is
  // destroyed. The session, declared later still, goes first.
  struct Uninstall {
    ~Uninstall() { installPlayerPrefs(nullptr); }
  } uninstall;

  Session session(o);
  Window window(sdl, session, o, fixedClock, prefs);
  RunLoop loop(o, start, session, &window, fixedClock, length);
  if (!loop.openRecord()) {
    out.exitCode = 2;
    return out;
  }
  std::string error;
  if (!session.start(start.scene, start.seed, error)) {
    std::fprintf(stderr, "runfire: %s\n", error.c_str());
    out.exitCode = 1;
    return out;
  }
  std::string broken;
  if (!sdl.loadAssets(session.world().assetRoot(), broken)) {
    std::fprintf(stderr, "runfire: the game data is broken:\n%s", broken.c_str());
    out.exitCode = 1;
    return out;
  }
  sdl.install();
  out.exitCode = loop.run();
  // finish() is called whatever the loop returned, but a failed save replaces only exit code 0, so
  // an earlier error is not hidden.
  if (!session.finish() && out.exitCode == 0) out.exitCode = kExitNotSaved;
  // A size from --window is not saved unless the window was changed during the run, and a
  // screenshot run saves nothing here.
  if (const Bindings::WindowPrefs left = sdl.windowPrefs(); !screenshot && left != opened) {
    std::string error;
    if (!SdlFrontEnd::saveWindowPrefs(settingsFile, left, error))
      std::fprintf(stderr, "runfire: %s\n", error.c_str());
  }
  return out;
}

}  // namespace rf
