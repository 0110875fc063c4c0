// Scene and template text through the data-file reader and the builder, with
// the game's components registered and the game's templates reachable: any
// bytes are built or refused with a message, never a crash.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DataFile.h"
#include "platform/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static rf::World* world = [] {
    auto* w = new rf::World();
    w->setAssetRoot(RUNFIRE_SOURCE_ASSETS);
    return w;
  }();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::vector<rf::GameObject*> roots;
  if (rf::buildSceneText(*world, text, "fuzz.json", roots, error)) {
    for (rf::GameObject* r : roots) world->destroyImmediate(*r);
  } else if (error.empty()) {
    __builtin_trap();  // a refusal always says why
  }
  error.clear();
  if (rf::GameObject* t = rf::buildTemplateText(*world, text, "fuzz.json", "Fuzz", error))
    world->destroyImmediate(*t);
  else if (error.empty())
    __builtin_trap();
  return 0;
}
