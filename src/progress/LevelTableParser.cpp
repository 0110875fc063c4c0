// The level table's file (LevelTable.h) into a LevelTable.

#include <map>
#include <nlohmann/json.hpp>

#include "platform/JsonReader.h"
#include "platform/Log.h"
#include "progress/LevelTable.h"

namespace {

using Json = nlohmann::json;
using Reader = rf::JsonReader<Json>;

// Beyond any run, and small enough that nothing overflows.
constexpr int kMaxLevel = 1000000;
constexpr int kMaxTemplate = 99;
constexpr double kMaxSpeed = 100;

// The boss of an entry or of the cycle: "robot" or "dragon", and "at".
// False on a problem; true with boss empty when the entry names none.
bool readBoss(Reader& r, const Json& j, const std::string& path, std::optional<LevelBoss>& boss) {
  const bool robot = j.contains("robot");
  const bool dragon = j.contains("dragon");
  const bool at = j.contains("at");
  if (robot && dragon) return r.fail(path, "one boss a level: give robot or dragon, not both");
  // With neither kind named, the entry is fine as long as "at" is absent too; boss then stays
  // empty and the caller decides whether that is allowed.
  if (!robot && !dragon)
    return !at || r.fail(rf::jsonPath(path, "at"), "a place for no boss (give robot or dragon)");
  if (!at) return r.fail(rf::jsonPath(path, "at"), "missing (the template whose place the boss takes)");
  LevelBoss b;
  b.kind = robot ? LevelBoss::Kind::Robot : LevelBoss::Kind::Dragon;
  const char* key = robot ? "robot" : "dragon";
  if (!r.integer(*j.find(key), rf::jsonPath(path, key), 0, kMaxTemplate, b.copy) ||
      !r.integer(*j.find("at"), rf::jsonPath(path, "at"), 0, kMaxTemplate, b.at))
    return false;
  // Set only once both indexes have been read, so a failed read never leaves a half-filled boss
  // behind.
  boss = b;
  return true;
}

// A bad entry is reported and skipped rather than ending the loop, so one pass can report problems
// in several entries. The shortened table this leaves in t is dropped by parseLevelTable, which
// refuses the file on any error.
void readLevels(Reader& r, const Json& list, LevelTable& t) {
  if (!r.array(list, "levels", "level entries")) return;
  for (size_t i = 0; i < list.size(); ++i) {
    const Json& j = list[i];
    const std::string path = rf::jsonPath("levels", i);
    if (!r.object(j, path) || !r.onlyKeys(j, {"level", "speed", "robot", "dragon", "at"}, path)) continue;
    LevelEntry e;
    auto level = j.find("level");
    if (level == j.end()) {
      r.fail(rf::jsonPath(path, "level"), "missing");
      continue;
    }
    if (!r.integer(*level, rf::jsonPath(path, "level"), 2, kMaxLevel, e.level)) continue;
    // Compared with the last accepted entry, not the one just before it in the file: after 4 and a
    // refused 9, a 6 still passes. Equal levels fail as well. targetSpeed stops at the first
    // higher level, so it needs this order.
    if (!t.levels.empty() && e.level <= t.levels.back().level) {
      r.fail(rf::jsonPath(path, "level"), std::to_string(e.level) + " after level " +
                                              std::to_string(t.levels.back().level) +
                                              ": each level once, in rising order");
      continue;
    }
    if (auto s = j.find("speed"); s != j.end()) {
      float speed = 0;
      if (!r.number(*s, rf::jsonPath(path, "speed"), 0, kMaxSpeed, speed)) continue;
      // Being present is what counts, not the value: a speed of 0 is stored, and from that level
      // on targetSpeed returns 0, which means no target.
      e.speed = speed;
    }
    if (!readBoss(r, j, path, e.boss)) continue;
    if (!e.speed && !e.boss) {
      r.fail(path, "brings nothing (give speed, robot or dragon)");
      continue;
    }
    t.levels.push_back(e);
  }
}

void readCycle(Reader& r, const Json& j, LevelTable& t) {
  if (!r.object(j, "cycle") || !r.onlyKeys(j, {"from", "bosses"}, "cycle")) return;
  auto from = j.find("from");
  auto bosses = j.find("bosses");
  if (from == j.end()) return void(r.fail("cycle.from", "missing"));
  if (bosses == j.end()) return void(r.fail("cycle.bosses", "missing"));
  // Written straight into t before the bosses are checked; a later failure does no harm, because t
  // is then thrown away whole.
  if (!r.integer(*from, "cycle.from", 2, kMaxLevel, t.cycleFrom)) return;
  if (!r.array(*bosses, "cycle.bosses", "bosses")) return;
  // bossAt takes an empty list to mean that there is no cycle, so a cycle written without bosses
  // is refused here instead of being silently ignored.
  if (bosses->empty()) return void(r.fail("cycle.bosses", "no boss to bring"));
  for (size_t i = 0; i < bosses->size(); ++i) {
    const Json& b = (*bosses)[i];
    const std::string path = rf::jsonPath("cycle.bosses", i);
    std::optional<LevelBoss> boss;
    if (!r.object(b, path) || !r.onlyKeys(b, {"robot", "dragon", "at"}, path) || !readBoss(r, b, path, boss))
      continue;
    // readBoss also succeeds when no boss is named, which suits a level entry that only gives a
    // speed; a place in the cycle must have one.
    if (!boss)
      r.fail(path, "missing robot or dragon");
    else
      t.cycle.push_back(*boss);
  }
}

}  // namespace

std::string levelTablePath(const std::string& assetRoot) { return assetRoot + "/data/levels.json"; }

bool parseLevelTable(std::string_view text, const std::string& fileName, LevelTable& out,
                     std::string& error) {
  Json root;
  std::vector<std::string> twice;
  if (!rf::parseJson(text, fileName, root, error, &twice)) return false;
  Reader r(fileName, 20);
  // Filled apart from out, which is assigned only at the very end, so a failure leaves the
  // caller's table untouched.
  LevelTable t;
  if (r.object(root, "") && r.onlyKeys(root, {"levels", "cycle"}, "")) {
    if (auto levels = root.find("levels"); levels != root.end())
      readLevels(r, *levels, t);
    else
      r.fail("levels", "missing");
    if (auto cycle = root.find("cycle"); cycle != root.end()) readCycle(r, *cycle, t);
  }
  // parseJson can succeed and still put lines in `twice`. Those alone refuse the file, and they
  // come ahead of the reader's own problems in the message.
  if (!twice.empty() || !r.ok()) {
    twice.insert(twice.end(), r.errors().begin(), r.errors().end());
    error = rf::joinLines(twice);
    return false;
  }
  out = std::move(t);
  return true;
}

bool readLevelTable(const std::string& path, LevelTable& out, std::string& error) {
  std::string text;
  // The text is parsed only if the file could be read, so error comes from the one step that
  // failed. The path doubles as the file name in the parser's messages.
  return rf::readTextFile(path, text, error) && parseLevelTable(text, path, out, error);
}

std::string missingBossTemplates(const LevelTable& table, const std::string& fileName, size_t robots,
                                 size_t dragons, const std::string& scene) {
  Reader r(fileName);
  // Checks both indexes of a boss against the list of its own kind, so one boss can give two
  // lines. With 4 dragons, {"dragon": 3, "at": 4} fails only on "at": the last index there is 3.
  auto check = [&](const LevelBoss& b, const std::string& path) {
    const bool robot = b.kind == LevelBoss::Kind::Robot;
    const size_t n = robot ? robots : dragons;
    const std::string list = robot ? "ControlarGUI.inimigoRobô" : "ControlarGUI.drag";
    for (auto [key, i] : {std::pair{robot ? "robot" : "dragon", b.copy}, {"at", b.at}})
      if (static_cast<size_t>(i) >= n)
        r.fail(rf::jsonPath(path, key), "no template " + std::to_string(i) + " in " + list + " of " + scene +
                                            " (" + std::to_string(n) + " there, from 0)");
  };
  // i is the place in the table, which matches the place in the file because parseLevelTable never
  // hands out a table with skipped entries.
  for (size_t i = 0; i < table.levels.size(); ++i)
    if (table.levels[i].boss) check(*table.levels[i].boss, rf::jsonPath("levels", i));
  for (size_t i = 0; i < table.cycle.size(); ++i) check(table.cycle[i], rf::jsonPath("cycle.bosses", i));
  return r.errorText();
}

const LevelTable& LevelTable::ofAssets(const std::string& assetRoot) {
  // Keyed by the file's path. Inserting into a std::map does not move its elements, so references
  // returned earlier, such as the one ControlarGUI keeps as a pointer, stay valid when another
  // folder is added.
  static std::map<std::string, LevelTable> tables;
  const std::string path = levelTablePath(assetRoot);
  auto it = tables.find(path);
  if (it != tables.end()) return it->second;
  LevelTable t;
  std::string error;
  // On failure t is still empty and is stored all the same, so later calls for this path neither
  // read the file nor log again.
  if (!readLevelTable(path, t, error)) rf::debugLog("no level table: " + error);
  return tables.emplace(path, std::move(t)).first->second;
}
