#pragma once
// The program's one run loop: the headless program and the desktop drive
// their frames through it, so a script, a record and a replay mean the same
// in both.
//
// A run starts from prepareRun() (the script of --script, the seed and the
// first scene) and a started Session. Each frame, in this order:
//   1. the front end's events (the desktop's window; the headless program
//      has none); a closed window ends the run before the frame;
//   2. with --record, the run's checksum at every whole second of the clock;
//   3. the bot's actions (--bot), then the script's actions that are due: an
//      action is due in the frame whose clock is nearest to its time (half a
//      frame of slack). A checksum action compares the run with its record:
//      a difference ends the run with exit code 3 and a message naming the
//      script, the second and the line. Every other action goes to
//      Session::apply and, with --record, into the record at the frame's
//      clock;
//   4. World::frame with the frame's time;
//   5. the front end shows the frame and waits as its display needs.
//
// The clock: fixed frames of kFrameTime, the clock being frame × kFrameTime
// (reproducible to the bit: headless runs, screenshots, and in a window runs
// that are replays or recorded), or the real time since the last frame as
// the front end measures it, the clock being their sum. A fixed clock stops
// after a number of frames; a real one after seconds of its clock or when
// the window closes. Either ends after the frame in which the game asked to
// end the program (a menu's Quit, ProgramExit.h). SIGINT and SIGTERM end
// the run cleanly after the frame.

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/Bot.h"
#include "app/CommandLine.h"
#include "app/RunRecorder.h"
#include "app/Script.h"

namespace rf {

class Session;

// What a run starts from: the script of --script (a replay brings its own
// seed and scene), the seed and the first scene. False, with the message
// printed, when the script cannot be read.
struct RunStart {
  Script script;
  uint64_t seed = 1;
  std::string scene = "Menu";
};
bool prepareRun(const Options& options, RunStart& out);

// The bot of --bot, --bot-reaction and --bot-mistakes, seeded with the run's seed.
BotOptions botOptions(const Options& options, uint64_t seed);

// Set by the signal handlers: the running loop ends cleanly at the next frame.
void requestQuit();
bool quitRequested();
void installQuitSignals();

// What the desktop's window does around a frame (see steps 1 and 5 above).
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // The events since the last frame; false when the player closed the window.
  virtual bool poll() = 0;
  // Real seconds since the previous frame (for the first frame, one frame of
  // the display). Asked only with a real clock, once per frame.
  virtual double realFrameTime() = 0;
  // Shows the frame World::frame has just made; `last` is the run's last
  // frame. False, with the message printed, ends the run with exit code 1.
  virtual bool present(bool last) = 0;
};

// How long a run goes on: a number of frames, seconds of a real clock, or
// (neither) until the window closes.
struct RunLength {
  std::optional<long> frames;
  std::optional<double> seconds;
};

class RunLoop {
 public:
  static constexpr double kFrameTime = 1.0 / 60.0;

  // A fixed clock's length: --frames, --seconds, or one second after the
  // script's last action, or else defaultFrames.
  static RunLength fixedLength(const Options& options, const Script& script, long defaultFrames);
  // The clock is fixed (see above) when the run writes a record or replays one.
  static bool needsFixedClock(const Options& options, const Script& script);

  // The session must be started and outlive the loop. Without a front end
  // the clock must be fixed.
  RunLoop(const Options& options, const RunStart& start, Session& session, FrontEnd* frontEnd,
          bool fixedClock, RunLength length);

  // Opens --record and writes its header; false, with the message printed,
  // when it cannot be written (the caller exits with 2). Before run().
  bool openRecord();
  // Runs the frames and returns the process exit code; prints the report
  // (--report) unless a replay differed from its record.
  int run();

  // run() in pieces, for a front end whose frames the browser calls one at a
  // time: begin() once, then runFrame() once per frame until it answers
  // false, then end() for the exit code and the report.
  void begin();
  bool runFrame();
  int end();

  long frames() const { return frame_; }

 private:
  // One frame; false when a checksum differs.
  bool step(double dt);
  bool finished() const;

  const Options& options_;
  const RunStart& start_;
  Session& session_;
  FrontEnd* frontEnd_;
  bool fixedClock_;
  RunLength length_;
  ScriptPlayer player_;
  Bot bot_;
  RunRecorder recorder_;
  std::vector<ScriptAction> botActions_, due_;  // kept between frames, so a frame allocates nothing
  std::ofstream record_;
  long frame_ = 0;
  int exitCode_ = 0;
  bool differed_ = false;  // a checksum or an invariant stopped the run: no report
  double clock_ = 0;       // seconds of the run's clock at the start of the next frame
  int nextSecond_ = 1;
  int nextCheck_ = 1;
  bool invariantBroken_ = false;  // the second of the run's clock of the next invariant check
};

}  // namespace rf
