// Animation controller text: parsed and checked, or refused with a message.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Animator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto c = rf::AnimatorController::parse(std::string_view(reinterpret_cast<const char*>(data), size),
                                         "fuzz.json", error);
  if (!c && error.empty()) __builtin_trap();
  if (c && (c->initialState() < 0 || c->initialState() >= static_cast<int>(c->states().size())))
    __builtin_trap();
  return 0;
}
