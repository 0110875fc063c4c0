/*
 * Turns the program's arguments into a filled Options, or into one line of text saying what is
 * wrong with them, and holds the usage text. parseCommandLine walks the arguments from left to
 * right, and the first bad one ends the walk with its message, so a caller gets either complete
 * options or an error, not half of each. Flags only set fields here; acting on them is left to the
 * caller. Numbers go through two strict readers that accept a value only when the whole of it is a
 * number, and each option then applies its own range.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "app/Bot.h"
#include "platform/Names.h"

namespace rf {

// The text is one raw string literal, so its line breaks and spaces print as they stand, and the
// caller has nothing to free. A closing parenthesis directly followed by a double quote would end
// the literal early. The ranges and names in it are typed by hand and repeat the checks in
// parseCommandLine, such as 160x90 to 16384x16384 for --window, so a change to one needs the same
// change in the other.
const char* helpText() {
  return R"(Usage: runfire [OPTIONS]

Runfire, a side-scrolling runner and shooter. Without options it opens the
game window at the menu.

Controls (the keys can be changed in DATA-DIR/input.json):
  Jump        Space, W or Up; pad A, d-pad up or left stick up; swipe up
              on the left half of the screen
  Drop down   S or Down; d-pad down or left stick down; swipe down
  Fire        J or the left mouse button; pad X or right shoulder; the fire
              button at the lower right. Hold to charge the super shot, let
              go to shoot
  Pause       Escape or P; pad Start; the pause button. Press again to
              resume. In the menu Escape asks to quit
  Buttons     the mouse or a touch; or the arrows (Tab) and the d-pad pick
              one, and Return or pad A presses it
  Fullscreen  F11 or Alt+Enter, or SETTINGS in the menu (with the volumes)

Window:
  --fullscreen            start in fullscreen (F11 or Alt+Enter toggle it)
  --window WxH            the window's size in pixels when not fullscreen, from
                          160x90 to 16384x16384, e.g. --window 1280x720; the
                          picture keeps its aspect inside it. Ignored headless
  --screenshot FILE       write the window's picture as PNG after --frames or
                          --seconds (default 1 second) and exit
  --video-fails           the rewarded video reports Failed
  Without a display (DISPLAY and WAYLAND_DISPLAY unset) the program says so
  in one line and runs the headless program instead; run it from a desktop
  session, or under a virtual display (xvfb-run runfire), for a window.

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
                            press NAME | release NAME         input buttons (Jump, Slide,
                                                              Fire, Pause, MenuUp, MenuDown,
                                                              MenuLeft, MenuRight, Submit)
                            key NAME                          a tap of a key through the
                                                              --settings bindings ("Space")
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
                          scene, frames, time, timeScale, state, flags, prefs,
                          playerPrefs (volumes, fullscreen), sound (each clip's
                          plays and whether the music is ducked for a pause),
                          objects (the count of live objects, templates included),
                          run (distance, level, levelTimes: the second each level
                          came, coins, experience, flights, lasers, bosses met and
                          beaten, deaths and shipsLost: time, level, distance,
                          mode foot or flight, cause and segment of each)
  --report-objects        --report, and the scene's objects: "objectList" (path,
                          name, tag, layer, active, activeInHierarchy, world
                          position x y of each) and "copies" (per template name,
                          how many copies are live and how many active)
  --report-bot            --report, and what the bot did (with --bot): "bot"
                          (reaction, mistakes, jumps, drops, hearts sought,
                          shots, superShots, misjudged jumps, lapses, revives)
  --check-invariants      check the run every second of its clock (life within
                          0..Life, finite positions, velocities and run values,
                          a bounded number of live objects and of segments) and the save at the
                          end; the first broken one is one line, exit code 5

Both:
  --bot [PLAYER]          a player that runs, jumps, drops, shoots, charges,
                          flies, takes hearts and lasers and fights bosses; in
                          the window it plays as a demo. PLAYER: strong (the
                          default: sees at once, never errs), average or weak
                          (slower to react, misjudges a jump now and then,
                          lapses); the same seed plays the same run
  --bot-reaction S        the bot's reaction time, 0 to 2 seconds (implies --bot)
  --bot-mistakes P        the chance, 0 to 1, that the bot misjudges a jump and,
                          each second, that its attention lapses (implies --bot)
  --data-dir DIR          where progress is saved (default $XDG_DATA_HOME/runfire
                          or ~/.local/share/runfire)
  --settings FILE         key bindings and volumes (default DATA-DIR/input.json;
                          headless: only this file, which the settings
                          screen's changes are written into)
  --assets DIR            the game's data folder (default: $RUNFIRE_ASSETS, else
                          PREFIX/share/runfire/assets of an installed program,
                          else the source tree's assets)
  --check-data            read every data file (pictures, sounds, animation
                          controllers, templates, scenes, the level table;
                          the bindings of --settings or DATA-DIR/input.json
                          when --data-dir is given), report problems, exit
  --help                  this text

Balance (each run its own headless process, as many at once as there are cores):
  --balance               play "Jogo" once per seed with the bot (--bot PLAYER,
                          default strong) for --seconds (default 600); print a
                          table per seed (distance, level, coins, experience,
                          flights, bosses met and beaten, deaths and ships lost
                          with cause, mode and segment) and a summary (median
                          and quartiles, share of seeds reaching each level, the
                          ten deadliest segments); write balance.json and
                          levels.svg (level over minutes per seed) in --out
  --seeds A-B             the seeds of --balance (default 1-100)
  --out DIR               where --balance writes (default ./balance)
  --jobs N                runs at once (default: one per core)
  --check-segments        each segment alone (every placement is that one) at
                          each speed, --tries runs of the strong bot each; a
                          segment passed in half the tries or fewer is reported
                          too hard with where it died, and the exit code is 6
  --tries N               runs per segment and speed (default 10)
  --speeds LIST           running speeds held, e.g. 6,7,8,9 (the default)
  --segment NAME          check only this segment ("Cenario 3", "CenarioNave 1");
                          may be given more than once

Exit codes: 0 done, 1 broken data or a failed start, 2 a bad command line,
3 a replay that differs from its record, 4 progress that could not be saved
(the previous save is kept), 5 a broken invariant (--check-invariants), 6 a
segment too hard (--check-segments).
)";
}

namespace {

// Succeeds only when the number fills all of `s`: "12x" stops at the x and fails, and so do a
// leading space, a plus sign and a value too big for a long. A minus sign is accepted, so callers
// test the lower bound themselves. `out` counts only when this returns true: after "12x" it
// already holds 12, and after "x" it has not been written.
bool parseInt(std::string_view s, long& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

// Takes a std::string rather than a view because strtod needs a terminating zero. With an empty
// string strtod stops where it began, which is also the end, so the length is tested separately.
// strtod also reads exponents, "inf" and "nan", so a true result does not yet mean a finite
// number.
bool parseDouble(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end == s.c_str() + s.size();
}

}  // namespace

// A repeated option overwrites its earlier value, except --segment, which adds to a list. There
// are no positional arguments: a word that no option takes as its value is reported as unknown.
std::variant<Options, std::string> parseCommandLine(int argc, const char* const* argv) {
  Options o;
  // Starts at 1 because argv[0] is the program's name. The body moves `i` too, whenever an option
  // takes the argument after it, so that the value is not read as an option on the next turn.
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument whatever it looks like, a leading dash included, so "--seed -1" gets
    // the message about --seed's range. When there is no next argument it returns false and leaves
    // `i` and `out` alone.
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    // Help sets a flag and the walk goes on, so a wrong option beside --help still comes back as
    // an error.
    if (a == "--help" || a == "-h")
      o.help = true;
    else if (a == "--headless")
      o.headless = true;
    else if (a == "--check-data")
      o.checkData = true;
    else if (a == "--report")
      o.report = true;
    else if (a == "--report-objects")
      o.report = o.reportObjects = true;
    else if (a == "--report-bot")
      o.report = o.reportBot = true;
    else if (a == "--bot") {
      o.bot = true;
      // The player's name is optional, so the next argument is looked at before it is taken: one
      // that starts with a dash is the next option, and --bot then stands alone.
      if (i + 1 < argc && argv[i + 1][0] != '-') {
        // Filled only to learn whether the name is known, then dropped. The name is what gets
        // stored, apart from the figures of --bot-reaction and --bot-mistakes, so the order of the
        // three options does not matter here.
        BotOptions probe;
        if (!setBotSkill(argv[i + 1], probe))
          return std::string("--bot: no player '") + argv[i + 1] + "' (strong, average or weak)";
        o.botSkill = argv[++i];
      }
    } else if (a == "--bot-reaction" || a == "--bot-mistakes") {
      double x;
      // The upper limit also tells the two options apart in the error message below, so the limits
      // must stay different from each other.
      const double most = a == "--bot-reaction" ? 2 : 1;
      // The order matters: `x` has no value until parseDouble succeeds. The finite test is needed
      // beside the range, because "nan" compares false with both bounds and would pass them.
      if (!value(v) || !parseDouble(v, x) || !std::isfinite(x) || x < 0 || x > most)
        return a + (most == 2 ? " needs seconds from 0 to 2" : " needs a chance from 0 to 1");
      (a == "--bot-reaction" ? o.botReaction : o.botMistakes) = static_cast<float>(x);
      o.bot = true;
    } else if (a == "--balance")
      o.balance = true;
    else if (a == "--check-segments")
      o.checkSegments = true;
    else if (a == "--seeds") {
      long x, y;
      // A missing value and a value without a dash both end as npos, so one message covers both.
      // The split is at the first dash: "1-100" gives "1" and "100", while "-5-10" leaves nothing
      // before the dash and is refused.
      const size_t dash = value(v) ? v.find('-') : std::string::npos;
      // Both ends are known to be non-negative and in order before they are subtracted, so the
      // difference cannot overflow. Both ends count as seeds: 0-99999 is 100000 seeds and passes,
      // 0-100000 is one more and fails.
      if (dash == std::string::npos || !parseInt(std::string_view(v).substr(0, dash), x) ||
          !parseInt(std::string_view(v).substr(dash + 1), y) || x < 0 || y < x || y - x >= 100000)
        return "--seeds needs A-B, whole numbers with 0 <= A <= B and at most 100000 seeds, e.g. 1-100";
      o.seedFrom = static_cast<uint64_t>(x);
      o.seedTo = static_cast<uint64_t>(y);
    } else if (a == "--jobs" || a == "--tries") {
      long n;
      // The upper bound also guarantees that the narrowing to int below keeps the value.
      if (!value(v) || !parseInt(v, n) || n < 1 || n > 10000)
        return a + " needs a whole number from 1 to 10000";
      (a == "--jobs" ? o.jobs : o.tries) = static_cast<int>(n);
    } else if (a == "--out" || a == "--segment" || a == "--segment-try") {
      if (!value(v) || v.empty()) return a + " needs a value";
      // --segment may be given several times and its names are kept in the order given; for the
      // other two the last value wins.
      if (a == "--out")
        o.out = v;
      else if (a == "--segment")
        o.segments.push_back(v);
      else
        o.segmentTry = v;
    } else if (a == "--speed" || a == "--speeds") {
      if (!value(v)) return a + " needs speeds from 1 to 30, e.g. 6,7,8,9";
      std::vector<float> list;
      // Runs while `from` is at most the length, not just below it, so that a trailing comma
      // leaves an empty last piece, which fails to parse. "6,7" reads "6" at 0, then "7" at 2, and
      // ends with `from` at 4, past the length of 3. An empty value also gets one turn and fails,
      // so the list holds at least one speed afterwards.
      for (size_t from = 0; from <= v.size();) {
        size_t comma = v.find(',', from);
        if (comma == std::string::npos) comma = v.size();
        double x;
        if (!parseDouble(v.substr(from, comma - from), x) || !std::isfinite(x) || x < 1 || x > 30)
          return a + " needs speeds from 1 to 30, e.g. 6,7,8,9; got '" + v + "'";
        list.push_back(static_cast<float>(x));
        from = comma + 1;
      }
      if (a == "--speed") {
        // --speed shares the list reader and its range, then insists on a single entry, so "6,7"
        // is refused here and not by the loop.
        if (list.size() != 1) return "--speed needs one speed";
        o.holdSpeed = list[0];
      } else {
        o.speeds = list;
      }
    } else if (a == "--check-invariants")
      o.checkInvariants = true;
    else if (a == "--fullscreen")
      o.fullscreen = true;
    else if (a == "--video-fails")
      o.videoFails = true;
    else if (a == "--scene" || a == "--data-dir" || a == "--script" || a == "--record" ||
             a == "--screenshot" || a == "--assets" || a == "--settings") {
      if (!value(v)) return a + " needs a value";
      if (a == "--scene") {
        // nameProblem returns an empty text for a usable name. Otherwise its text is the end of
        // the error sentence, after the quoted name.
        if (std::string problem = nameProblem(v); !problem.empty())
          return "--scene: the name '" + v + "' " + problem;
        o.scene = v;
      } else if (a == "--data-dir")
        o.dataDir = v;
      else if (a == "--script")
        o.script = v;
      else if (a == "--record")
        o.record = v;
      else if (a == "--screenshot")
        o.screenshot = v;
      else if (a == "--assets")
        o.assets = v;
      else
        o.settingsFile = v;
    } else if (a == "--seed") {
      long n;
      // Read as a signed long, so the largest seed accepted is the largest long, although the
      // field is unsigned. The sign is tested before the cast, which would turn -1 into a huge
      // seed.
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
      // Set by the find inside the condition below, once a value is there. For "1280x720" it is 4,
      // which leaves "1280" and "720"; a second x, as in "1280x720x2", stays in the height and
      // makes it fail.
      size_t x = std::string::npos;
      if (!value(v) || (x = v.find('x')) == std::string::npos ||
          !parseInt(std::string_view(v).substr(0, x), w) || !parseInt(std::string_view(v).substr(x + 1), h) ||
          w < 160 || h < 90 || w > 16384 || h > 16384)
        return "--window needs WIDTHxHEIGHT from 160x90 to 16384x16384, e.g. 1280x720";
      o.windowWidth = static_cast<int>(w);
      o.windowHeight = static_cast<int>(h);
    } else if (a == "--video") {
      if (!value(v)) return "--video needs Finished, Skipped or Failed";
      // The three names are matched exactly, capitals included, so "finished" is an error that
      // quotes what was given.
      if (v == "Finished")
        o.video = VideoResult::Finished;
      else if (v == "Skipped")
        o.video = VideoResult::Skipped;
      else if (v == "Failed")
        o.video = VideoResult::Failed;
      else
        return "--video needs Finished, Skipped or Failed, got '" + v + "'";
    } else {
      return "unknown option '" + a + "' (see --help)";
    }
  }
  // Tested after the loop because the two options may come in either order.
  if (o.frames && o.seconds) return "give --frames or --seconds, not both";
  return o;
}

}  // namespace rf
