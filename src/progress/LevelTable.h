#pragma once
// The level table: what each level of a run brings, read from the game data
// (ASSETS/data/levels.json, JSON with comments). The file is the one place to
// change the target running speed of a level or which boss comes at which
// level; LevelRules.h says how the table is read level by level, and
// ControlarGUI acts on it.
//
//   {
//     "levels": [
//       {"level": 3, "speed": 6.5},                 // target running speed from level 3 on
//       {"level": 4, "dragon": 0, "at": 0},         // a copy of ControlarGUI.drag[0], placed by drag[0]
//       {"level": 15, "dragon": 3, "at": 4},        // drag[3], placed where drag[4] stands
//       {"level": 16, "robot": 4, "at": 0}          // ControlarGUI.inimigoRobô[4], placed by inimigoRobô[0]
//     ],
//     "cycle": {"from": 18, "bosses": [{"robot": 4, "at": 0}, {"dragon": 4, "at": 4}]}
//   }
//
// "levels" lists levels from 2 up (a run starts at 1), each at most once and
// in rising order; an entry gives a "speed", a boss ("robot" or "dragon", an
// index into the HUD's list of that kind, with "at", the index of the
// template of the same list whose place it takes), or both. "cycle" is
// optional: from level "from" on, a level without a boss of its own brings
// the cycle's bosses in turn, the first at "from". The data check holds the
// indexes against the lists of the display in the scenes
// (missingBossTemplates); in a run, a boss whose template is missing is not
// placed.
//
// Every problem is one line "FILE: PATH: message" (JsonReader.h).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct LevelBoss {
  enum class Kind { Robot, Dragon };
  Kind kind = Kind::Robot;
  int copy = 0;  // the template copied: ControlarGUI::inimigoRobô[copy] or ControlarGUI::drag[copy]
  int at = 0;    // the template of the same list whose position places the copy
};

struct LevelEntry {
  int level = 0;
  std::optional<float> speed;  // the target running speed from this level on
  std::optional<LevelBoss> boss;
};

struct LevelTable {
  std::vector<LevelEntry> levels;  // rising levels, each once
  int cycleFrom = 0;               // first level of the cycle; the cycle is empty without one
  std::vector<LevelBoss> cycle;

  // The table of an asset folder, read at its first use and kept for the
  // process. A file that cannot be read gives the empty table (no level
  // brings anything), after one debug line with the problem: the program
  // checks the file before the game starts (checkAllData), so only a folder
  // that was not checked gets there.
  static const LevelTable& ofAssets(const std::string& assetRoot);
};

// ASSETS/data/levels.json.
std::string levelTablePath(const std::string& assetRoot);

// Reads a table from text (parse) or from a file (read). On failure returns
// false with every problem in error, one line each, and leaves out as it was.
bool parseLevelTable(std::string_view text, const std::string& fileName, LevelTable& out, std::string& error);
bool readLevelTable(const std::string& path, LevelTable& out, std::string& error);

// The bosses of the table that name a template beyond a display's lists
// (robots and dragons: the lengths of ControlarGUI::inimigoRobô and drag in
// the scene `scene`), one line each, "FILE: PATH: message"; empty when every
// template is there.
std::string missingBossTemplates(const LevelTable& table, const std::string& fileName, size_t robots,
                                 size_t dragons, const std::string& scene);
