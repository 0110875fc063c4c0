// The level table: parsed, or refused with a message; a table read answers
// every level.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

#include "progress/LevelRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LevelTable table;
  std::string error;
  if (!parseLevelTable(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json", table,
                       error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  for (int level : {INT_MIN, 0, 1, 2, 17, 18, 1000001, INT_MAX}) {
    LevelRules::bossAt(table, level);
    if (!(LevelRules::reviveSpeed(table, level) >= 0)) __builtin_trap();
  }
  return 0;
}
