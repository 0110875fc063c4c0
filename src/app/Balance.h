#pragma once
// The balance report and the segment check: many headless runs of "Jogo"
// played by the bot, each its own process of this program (the game's run
// state is process-wide), as many at once as the machine has cores.
//
// runBalance (--balance --seeds A-B --seconds N [--bot ...]): one run per
// seed with --report-bot; prints one table row per seed (distance, level,
// coins, experience, flights, bosses met and beaten, deaths and ships lost
// with cause, mode and segment) and a summary (median and quartiles, the
// share of seeds reaching each level, the ten deadliest segments), and
// writes DIR/balance.json (every run's "run" and "bot" sections and the
// summary) and DIR/levels.svg (level reached against minutes, one line per
// seed) with DIR from --out (default "balance").
//
// runSegmentCheck (--check-segments [--tries N] [--speeds 6,7,8,9]): each
// ground and flying segment alone (every placement is that template) at
// each speed, N tries of different seeds with the strong bot; a try passes
// when the character gets past the end of the first copy. A segment that
// fails in more than half of its tries at a speed is reported too hard, with
// where it died; the exit code is then 6.

#include "app/CommandLine.h"

namespace rf {

inline constexpr int kExitTooHard = 6;

int runBalance(const Options& options);
int runSegmentCheck(const Options& options);

// The child of the segment check: plays the one segment (see above) and
// prints one JSON line: segment, speed, seed, passed, and where it died.
int runSegmentTry(const Options& options);

}  // namespace rf
