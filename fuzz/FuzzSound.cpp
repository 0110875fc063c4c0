// Sound descriptions: parsed, or refused with a message; short clips are
// rendered too, and have the length the recipe gives.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Synth.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rf::SoundRecipe recipe;
  std::string error;
  if (!rf::parseSound(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json", recipe,
                      error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  // A low rate keeps long clips cheap; the voices' code paths are the same.
  if (recipe.seconds * static_cast<double>(recipe.voices.size() + 1) <= 4) {
    rf::Pcm pcm = rf::renderSound(recipe, 4000);
    if (std::fabs(static_cast<double>(pcm.samples.size()) - recipe.seconds * 4000) > 1) __builtin_trap();
  }
  return 0;
}
