#include "app/Web.h"

#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/FocusPause.h"
#include "app/Session.h"
#include "platform/Drawing.h"
#include "platform/Input.h"
#include "platform/PlayerPrefs.h"
#include "platform/SettingsStore.h"
#include "platform/World.h"
#include "platform/sdl/SdlFrontEnd.h"

namespace rf {

namespace {

// Copies the page's file system to IndexedDB (the page coalesces requests).
void persist() { EM_ASM(if (Module.runfirePersist) Module.runfirePersist();); }

// The real file operations; a completed save (the folder fsync ends it) is
// copied to IndexedDB.
class IndexedDbFileOps final : public SettingsStore::FileOps {
 public:
  int createDirectories(const std::filesystem::path& d) override { return real().createDirectories(d); }
  int readFile(const std::filesystem::path& f, std::size_t max, std::string& out) override {
    return real().readFile(f, max, out);
  }
  int openForWriting(const std::filesystem::path& f, int& h) override { return real().openForWriting(f, h); }
  int writeAll(int h, std::string_view bytes) override { return real().writeAll(h, bytes); }
  int syncFile(int h) override { return real().syncFile(h); }
  int closeFile(int h) override { return real().closeFile(h); }
  int renameFile(const std::filesystem::path& a, const std::filesystem::path& b) override {
    return real().renameFile(a, b);
  }
  int syncDirectory(const std::filesystem::path& d) override {
    const int err = real().syncDirectory(d);
    if (err == 0) persist();
    return err;
  }
  int removeFile(const std::filesystem::path& f) override { return real().removeFile(f); }
  bool exists(const std::filesystem::path& f) override { return real().exists(f); }

 private:
  static SettingsStore::FileOps& real() { return SettingsStore::posixFileOps(); }
};

// The settings screen's changes: volumes and keys applied and written into
// the settings file; the page has no fullscreen of the game's own (the
// browser's is the player's).
class WebPrefs final : public PlayerPrefs {
 public:
  WebPrefs(SdlFrontEnd& sdl, std::filesystem::path file) : sdl_(sdl), file_(std::move(file)) {}

 protected:
  void changed(const Bindings::Button* button) override {
    std::string error;
    if (button) {
      sdl_.setBindings(bindings());
      if (!SdlFrontEnd::saveButton(file_, *button, error))
        std::fprintf(stderr, "runfire: %s\n", error.c_str());
    } else {
      sdl_.setVolumes(musicVolume(), effectsVolume());
      if (!SdlFrontEnd::saveVolumes(file_, musicVolume(), effectsVolume(), error))
        std::fprintf(stderr, "runfire: %s\n", error.c_str());
    }
    persist();
  }

 private:
  SdlFrontEnd& sdl_;
  std::filesystem::path file_;
};

class Page final : public FrontEnd {
 public:
  Page(SdlFrontEnd& sdl, Session& session) : sdl_(sdl), session_(session) {}

  bool poll() override {
    SdlFrontEnd::Events e = sdl_.poll();
    pause_.onWindowEvents(session_, e.focusLost, e.focusGained, e.resized);
    return !e.closed;
  }
  double realFrameTime() override { return sdl_.realFrameTime(); }
  bool present(bool) override {
    const DrawSystem* ds = session_.world().system<DrawSystem>();
    sdl_.paint(ds ? &ds->drawList() : nullptr, session_.world().time().time);
    sdl_.present();  // the browser shows it when the frame callback returns
    return true;
  }

 private:
  SdlFrontEnd& sdl_;
  Session& session_;
  FocusPause pause_;
};

// Everything a run holds, alive across browser frames (main() has returned).
struct WebRun {
  Options options;
  RunStart start;
  IndexedDbFileOps files;
  SdlFrontEnd sdl;
  std::unique_ptr<WebPrefs> prefs;
  std::unique_ptr<Session> session;
  std::unique_ptr<Page> page;
  std::unique_ptr<RunLoop> loop;
  bool ended = false;
};

WebRun* gRun = nullptr;

void endRun(WebRun& run, int code) {
  run.ended = true;
  emscripten_cancel_main_loop();
  if (!run.session->finish() && code == 0) code = kExitNotSaved;
  installPlayerPrefs(nullptr);
  persist();
  std::fflush(stdout);
  std::fflush(stderr);
  EM_ASM(
      {
        if (Module.runfireDone) Module.runfireDone($0);
      },
      code);
}

void frame(void* arg) {
  WebRun& run = *static_cast<WebRun*>(arg);
  if (run.ended) return;
  if (!run.loop->runFrame()) return endRun(run, run.loop->end());
  run.session->settings().saveIfDue();
}

constexpr long kEndlessFrames = 0;

}  // namespace

int runWeb(const Options& o, const RunStart& start) {
  auto run = std::make_unique<WebRun>();
  run->options = o;
  run->start = start;
  const Options& opt = run->options;
  const std::filesystem::path dataDir = opt.dataDir.empty() ? "/data" : opt.dataDir;
  auto settings = SdlFrontEnd::loadInputSettings(opt.settingsFile, dataDir);
  if (auto* e = std::get_if<std::string>(&settings)) {
    std::fprintf(stderr, "runfire: %s\n", e->c_str());
    return 2;
  }
  // A script, a record or a length asked for: fixed frames, as headless.
  const bool fixedClock = !run->start.script.actions.empty() || opt.frames || opt.seconds ||
                          RunLoop::needsFixedClock(opt, run->start.script);
  RunLength length;
  if (fixedClock) length = RunLoop::fixedLength(opt, run->start.script, kEndlessFrames);
  if (length.frames && *length.frames == kEndlessFrames) length.frames.reset();

  SdlFrontEnd::Options so;
  so.videoFails = opt.videoFails || (opt.video && *opt.video == VideoResult::Failed);
  std::string whyNot;
  if (!run->sdl.open(so, std::get<Bindings>(settings), input(), whyNot)) {
    std::fprintf(stderr, "runfire: %s\n", whyNot.c_str());
    return 1;
  }
  persist();  // the default settings file, when this was the first start
  const std::filesystem::path settingsFile =
      opt.settingsFile.empty() ? dataDir / SdlFrontEnd::kInputFile : std::filesystem::path(opt.settingsFile);
  run->prefs = std::make_unique<WebPrefs>(run->sdl, settingsFile);
  const Bindings& read = std::get<Bindings>(settings);
  run->prefs->reset(read.musicVolume(), read.effectsVolume(), false);
  installPlayerPrefs(run->prefs.get());

  Options sessionOptions = opt;
  sessionOptions.dataDir = dataDir.string();
  run->session = std::make_unique<Session>(sessionOptions, &run->files);
  run->page = std::make_unique<Page>(run->sdl, *run->session);
  run->loop =
      std::make_unique<RunLoop>(run->options, run->start, *run->session, run->page.get(), fixedClock, length);
  if (!run->loop->openRecord()) return 2;
  std::string error;
  if (!run->session->start(run->start.scene, run->start.seed, error)) {
    std::fprintf(stderr, "runfire: %s\n", error.c_str());
    return 1;
  }
  std::string broken;
  if (!run->sdl.loadAssets(run->session->world().assetRoot(), broken)) {
    std::fprintf(stderr, "runfire: the game data is broken:\n%s", broken.c_str());
    return 1;
  }
  run->sdl.install();
  run->loop->begin();
  gRun = run.release();
  // Never returns: main() unwinds and the browser calls frame() from now on.
  emscripten_set_main_loop_arg(frame, gRun, 0, 1);
  return 0;
}

}  // namespace rf

// The page calls this when it is hidden or closed: the browser may stop
// the frames for good, so what is unsaved is saved (and copied) now.
extern "C" EMSCRIPTEN_KEEPALIVE void runfire_page_hidden() {
  if (rf::gRun && !rf::gRun->ended && rf::gRun->session) rf::gRun->session->settings().flush();
}

#endif  // __EMSCRIPTEN__
