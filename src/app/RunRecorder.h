#pragma once
// RunRecorder: what a run of "Jogo" came to, for the headless report's "run"
// section and the balance report built on it. It looks at the run after
// every frame (reading the run values and the player's animation flags, so
// that a frame allocates nothing) and notes the events:
//   - each level reached, with the second of the run's clock it came;
//   - each death of the runner ("Dead" set) and each ship lost: the clock,
//     the level, the distance, on foot or in flight, the cause (the object
//     HitRecord last noted: its path and the top of its tree) and the
//     segment, which is the copy the cause belongs to, or else the copy the
//     character stood in (the last segment root, tag "Fim", that starts at or
//     behind it), or "boss arena" in a boss fight, or "none";
//   - the bosses met (a dragon's count, or a robot boss appearing) and beaten.
// Counts since the program started (the ship's flights and lasers, the
// bosses) are taken relative to their values at the first look.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace rf {

class World;

class RunRecorder {
 public:
  struct Loss {
    double time = 0;  // seconds of the run's clock
    int level = 0;
    float distance = 0;  // ControlarGUI.time
    bool flying = false;
    std::string cause;    // "Salto de Espinho/Espinho"; "unknown" when nothing was noted
    std::string segment;  // "Cenario 3"; "none"
  };

  // After every frame; `clock` is the run's clock at the end of it.
  void observe(World& world, double clock);

  const std::vector<Loss>& deaths() const { return deaths_; }  // the runner's
  const std::vector<Loss>& shipsLost() const { return shipsLost_; }
  // The clock at which level n + 2 came (level 1 is the start).
  const std::vector<double>& levelTimes() const { return levelTimes_; }

  // The "run" section of the report: distance, level, levelTimes, coins,
  // experience (all of it: 1000 per level passed and what is towards the
  // next), flights, lasers, bosses {dragonsMet, dragonsBeaten, robotsMet,
  // robotsBeaten}, deaths and shipsLost (lists of {time, level, distance,
  // mode "foot" or "flight", cause, segment}).
  nlohmann::json report() const;

 private:
  Loss loss(World& world, bool flying, double clock) const;

  bool started_ = false;
  bool dead_ = false;
  bool robotOn_ = false;
  int level_ = 1;
  int perdas0_ = 0, voos0_ = 0, lasers0_ = 0, dragonsMet0_ = 0, dragonsBeaten0_ = 0, robotsBeaten0_ = 0;
  int perdas_ = 0;
  int robotsMet_ = 0;
  int coins_ = 0;  // the run's coins while the runner lives (game over moves them to the store)
  long hits_ = 0;  // HitRecord::last.count at the last loss
  std::vector<Loss> deaths_, shipsLost_;
  std::vector<double> levelTimes_;
};

}  // namespace rf
