#include "app/CommandLine.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

#include "platform/Names.h"

namespace rf {

const char* helpText() {
  return R"(Usage: runfire [OPTIONS]

Runfire, a side-scrolling runner and shooter. Without options it opens the
game window at the menu.

Window:
  --fullscreen            start in fullscreen (F11 or Alt+Enter toggle it)
  --window WxH            window size in pixels, e.g. --window 1280x720
  --screenshot FILE       write the window's picture as PNG after --frames or
                          --seconds (default 1 second) and exit
  --video-fails           the rewarded video reports Failed

Headless (no window, fixed frames of 1/60 s, reproducible to the bit):
  --headless              run without a window
  --scene NAME            scene to start (default "Menu")
  --seed N                seed of the random source (default 1)
  --frames N              run N frames
  --seconds S             run S seconds of the run's clock (60 frames a second);
                          without --frames or --seconds: 10 s, or until one
                          second after the script's last line
  --script FILE           timed input, one action per line: TIME ACTION ARGS
                          with TIME in seconds of the run's clock and actions
                            press NAME | release NAME         input buttons
                            touch ID began|moved|ended X Y    touches (pixels)
                            pointer down|up|move X Y          the pointer
                            click OBJECT/PATH                 press and release a UI button
                            call [OBJECT/PATH] Type.operation [ARG]
                            video Finished|Skipped|Failed     result of the next video
                            scene NAME                        change scene
                          '#' starts a comment. A replay written by --record
                          is a script too: it restores the seed and the scene
                          and stops with an error at the first second whose
                          checksum differs.
  --record FILE           write the input this run received, with the seed, the
                          scene, the build and a checksum of the run state every second
  --video RESULT          default result of rewarded videos: Finished, Skipped, Failed
  --report                print the run state as one JSON object at the end:
                          scene, frames, time, state, flags, prefs, objects
  --bot                   a simple player that runs, jumps, shoots and steers
  --check-invariants      check the run every second of its clock (life within
                          0..Life, finite positions, velocities and run values,
                          a bounded number of live objects) and the save at the
                          end; the first broken one is one line, exit code 5

Both:
  --data-dir DIR          where progress is saved (default $XDG_DATA_HOME/runfire
                          or ~/.local/share/runfire)
  --settings FILE         key bindings and volumes (default DATA-DIR/input.json)
  --assets DIR            the game's data folder (default: the installed assets)
  --check-data            read every data file (pictures, sounds, animation
                          controllers, templates, scenes; the bindings of
                          --settings or DATA-DIR/input.json when --data-dir is
                          given), report problems, exit
  --help                  this text

Exit codes: 0 done, 1 broken data or a failed start, 2 a bad command line,
3 a replay that differs from its record, 4 progress that could not be saved
(the previous save is kept), 5 a broken invariant (--check-invariants).
)";
}

namespace {

bool parseInt(std::string_view s, long& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

bool parseDouble(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end == s.c_str() + s.size();
}

}  // namespace

std::variant<Options, std::string> parseCommandLine(int argc, const char* const* argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--headless") o.headless = true;
    else if (a == "--check-data") o.checkData = true;
    else if (a == "--report") o.report = true;
    else if (a == "--bot") o.bot = true;
    else if (a == "--check-invariants") o.checkInvariants = true;
    else if (a == "--fullscreen") o.fullscreen = true;
    else if (a == "--video-fails") o.videoFails = true;
    else if (a == "--scene" || a == "--data-dir" || a == "--script" || a == "--record" || a == "--screenshot" ||
             a == "--assets" || a == "--settings") {
      if (!value(v)) return a + " needs a value";
      if (a == "--scene") {
        if (std::string problem = nameProblem(v); !problem.empty()) return "--scene: the name '" + v + "' " + problem;
        o.scene = v;
      }
      else if (a == "--data-dir") o.dataDir = v;
      else if (a == "--script") o.script = v;
      else if (a == "--record") o.record = v;
      else if (a == "--screenshot") o.screenshot = v;
      else if (a == "--assets") o.assets = v;
      else o.settingsFile = v;
    } else if (a == "--seed") {
      long n;
      if (!value(v) || !parseInt(v, n) || n < 0) return "--seed needs a whole number >= 0";
      o.seed = static_cast<uint64_t>(n);
    } else if (a == "--frames") {
      long n;
      if (!value(v) || !parseInt(v, n) || n < 0) return "--frames needs a whole number >= 0";
      o.frames = n;
    } else if (a == "--seconds") {
      double s;
      if (!value(v) || !parseDouble(v, s) || s < 0) return "--seconds needs a number >= 0";
      o.seconds = s;
    } else if (a == "--window") {
      long w, h;
      size_t x = std::string::npos;
      if (!value(v) || (x = v.find('x')) == std::string::npos || !parseInt(std::string_view(v).substr(0, x), w) ||
          !parseInt(std::string_view(v).substr(x + 1), h) || w < 160 || h < 90 || w > 16384 || h > 16384)
        return "--window needs WIDTHxHEIGHT, e.g. 1280x720";
      o.windowWidth = static_cast<int>(w);
      o.windowHeight = static_cast<int>(h);
    } else if (a == "--video") {
      if (!value(v)) return "--video needs Finished, Skipped or Failed";
      if (v == "Finished") o.video = VideoResult::Finished;
      else if (v == "Skipped") o.video = VideoResult::Skipped;
      else if (v == "Failed") o.video = VideoResult::Failed;
      else return "--video needs Finished, Skipped or Failed, got '" + v + "'";
    } else {
      return "unknown option '" + a + "' (see --help)";
    }
  }
  if (o.frames && o.seconds) return "give --frames or --seconds, not both";
  return o;
}

}  // namespace rf
