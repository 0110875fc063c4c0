// runfire: the game window, or the headless program with --headless (or
// where no window can be had).

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/CommandLine.h"
#include "app/Headless.h"
#include "app/RunLoop.h"
#include "app/Session.h"

#ifdef RUNFIRE_HAVE_SDL
#include "app/Desktop.h"
#endif

int main(int argc, char** argv) {
  auto parsed = rf::parseCommandLine(argc, argv);
  if (auto* e = std::get_if<std::string>(&parsed)) {
    std::fprintf(stderr, "runfire: %s\n", e->c_str());
    return 2;
  }
  rf::Options o = std::get<rf::Options>(parsed);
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
  rf::RunStart start;
  if (!rf::prepareRun(o, start)) return 2;
  if (!o.headless) {
    // The one place that chooses: the window when one can be had, the headless program otherwise.
    std::string noWindow = "this build has no window";
#ifdef RUNFIRE_HAVE_SDL
    rf::DesktopRun desktop = rf::runDesktop(o, start);
    if (desktop.ran) return desktop.exitCode;
    noWindow = desktop.noWindow;
#endif
    std::fprintf(stderr, "runfire: %s; running the headless program\n", noWindow.c_str());
  }
  return rf::runHeadless(o, start);
}
