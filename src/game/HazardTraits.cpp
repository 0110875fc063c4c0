#include "game/HazardTraits.h"

#include <utility>
#include <vector>

namespace rf {

namespace {

// Filled while the program's statics are made, before main; read after.
std::vector<std::pair<std::type_index, unsigned>>& declarations() {
  static std::vector<std::pair<std::type_index, unsigned>> all;
  return all;
}

}  // namespace

bool declareHazardTraits(std::type_index type, unsigned traits) {
  declarations().emplace_back(type, traits);
  return true;
}

unsigned hazardTraits(std::type_index type) {
  unsigned traits = 0;
  for (const auto& [t, bits] : declarations())
    if (t == type) traits |= bits;
  return traits;
}

}  // namespace rf
