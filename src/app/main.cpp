// runfire: the game window, or the headless program with --headless (or
// where no window can be had).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Balance.h"
#include "app/CommandLine.h"
#include "app/Headless.h"
#include "app/RunLoop.h"
#include "app/Session.h"

#ifdef RUNFIRE_HAVE_SDL
#include "app/Desktop.h"
#endif
#ifdef __EMSCRIPTEN__
#include "app/Web.h"
#endif

namespace {
// An installed program's data: PREFIX/share/runfire/assets beside PREFIX/bin/runfire.
// Empty when the program does not stand in such a tree (a build folder).
std::string installedAssets() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const std::filesystem::path dir = exe.parent_path().parent_path() / "share" / "runfire" / "assets";
  return std::filesystem::is_directory(dir / "scenes", ec) ? dir.string() : std::string();
}

// How long the headless program runs, as the run loop will decide it.
const char* headlessLength(const rf::Options& o, const rf::RunStart& start) {
  if (o.frames || o.seconds) return "for the length asked";
  if (!start.script.actions.empty()) return "until one second after the script's last line";
  return "for 10 seconds";
}
}  // namespace

int main(int argc, char** argv) {
  auto parsed = rf::parseCommandLine(argc, argv);
  if (auto* e = std::get_if<std::string>(&parsed)) {
    std::fprintf(stderr, "runfire: %s\n", e->c_str());
    return 2;
  }
  rf::Options o = std::get<rf::Options>(parsed);
  if (o.assets.empty() && !std::getenv("RUNFIRE_ASSETS")) o.assets = installedAssets();
  if (o.help) {
    std::fputs(rf::helpText(), stdout);
    return 0;
  }
  if (o.checkData) {
    rf::World w;
    if (!o.assets.empty()) w.setAssetRoot(o.assets);
    // The bindings file only when one is named: the player's own is read at start with its defaults.
    std::string settings = o.settingsFile;
    if (settings.empty() && !o.dataDir.empty()) settings = o.dataDir + "/input.json";
    std::string problems = rf::checkAllData(w.assetRoot(), settings);
    if (!problems.empty()) {
      std::fprintf(stderr, "%s", problems.c_str());
      return 1;
    }
    std::printf("runfire: all data files load\n");
    return 0;
  }
  if (o.balance) return rf::runBalance(o);
  if (o.checkSegments) return rf::runSegmentCheck(o);
  if (!o.segmentTry.empty()) return rf::runSegmentTry(o);
  rf::RunStart start;
  if (!rf::prepareRun(o, start)) return 2;
#ifdef __EMSCRIPTEN__
  // In the browser there is only the page.
  return rf::runWeb(o, start);
#endif
  if (!o.headless) {
    // The one place that chooses: the window when one can be had, the headless program otherwise.
    std::string noWindow = "this build has no window";
#ifdef RUNFIRE_HAVE_SDL
    rf::DesktopRun desktop = rf::runDesktop(o, start);
    if (desktop.ran) return desktop.exitCode;
    noWindow = desktop.noWindow;
#endif
    std::fprintf(stderr,
                 "runfire: %s; running the headless program (no picture, no sound, %s); for a window run "
                 "it from a desktop session or under a virtual display (xvfb-run runfire)\n",
                 noWindow.c_str(), headlessLength(o, start));
  }
  return rf::runHeadless(o, start);
}
