#pragma once
// The run state: the values every game folder shares, in one place below all
// of them, so that a rule reads and writes a value without including the
// component that owns it (a monster grants experience without the HUD, the
// streamer reads the running speed without the runner).
//
// One group per owning component, named as the scene vocabulary names the
// value: "ControlarGUI.xp" is run::ControlarGUI::xp. Each owning component
// derives from its group, so inside its own folder and above it the value
// reads as the component's own (ControlarGUI::xp); lower folders write the
// group's name.
//
// The values live for the whole process and survive scene loads; each owner
// resets its share in its creation step. RunValues.cpp lists every one with
// rf::RunState for reports, recorded-run checksums and tests.

namespace run {

struct PlayerController {
  // The running speed PlayerController::Inicio starts a run with.
  static constexpr float kStartSpeed = 6;

  static inline bool isGround = false;     // standing on a row
  static inline int layer = 0;             // layer of the row last stood on (9, 10, 11 or 14)
  static inline float SpeedGlobal = 0;     // running speed, world units per second; 0: the run does not move
  static inline bool inicio = false;       // created, not yet begun: jumps (and shots) are refused
  static inline int coins = 0;             // coins of this run
  static inline float Life = 0;            // maximum life of this run
  static inline float lifeAcaba = 0;       // current life, 0 .. Life
  static inline float maxBarra = 0;        // full horizontal scale of the life bar
  static inline bool invuneravel = false;  // invulnerable (blinking, or after a revive)
  static inline bool c = false;            // pending blink request, acted on while invuneravel is set
};

struct NaveController {
  static inline bool acabouNave = false;  // the ship has been destroyed and the current flight is over
  static inline bool desButon = false;    // the ship's controls are enabled (the initial climb is done)
  static inline int Comandos = 0;  // steering: 0 hold height, 1 down, 2 up; other values change nothing
  // Counts since the program started, for run reports: flights begun (by the
  // runner's flight start), ships destroyed, laser power-ups taken.
  static inline int voos = 0;
  static inline int perdas = 0;
  static inline int lasers = 0;
};

struct SpawnCenario {
  static inline bool BossActive = false;  // a boss fight runs: no ground segments
  static inline bool chaveBoss = false;   // move the arena in at the next ground placement
};

struct SpawnBulletController {
  static inline bool travar = false;  // all player guns are locked (a boss's entrance)
};

struct LaserBeam {
  static inline bool laserOn = false;  // the ship's beam is firing
};

struct ControlarGUI {
  static inline float xp = 0;           // experience towards the next level
  static inline int nivel = 0;          // current level, 1 from the start of a run
  static inline bool travarXp = false;  // experience locked while a boss fight runs
  static inline float time = 0;         // the run's distance
};

// Counts since the program started, for run reports.
struct Monster {
  static inline int mortos = 0;  // monsters that died
};
struct BossDrag {
  static inline int enfrentados = 0;  // dragons that arrived
  static inline int vencidos = 0;     // dragons beaten
};
struct InimigoRobo {
  static inline int derrotados = 0;  // robots beaten
};

}  // namespace run
