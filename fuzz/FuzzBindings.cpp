// Key bindings and volumes (input.json): any bytes give a usable Bindings,
// each wrong entry one line; parse() refuses exactly the texts read() finds
// a problem in.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "platform/Bindings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  rf::Bindings b = rf::Bindings::read(text, "input.json");
  for (const std::string& p : b.problems())
    if (p.empty() || p.find('\n') != std::string::npos) __builtin_trap();
  auto strict = rf::Bindings::parse(text, "input.json");
  if (std::holds_alternative<rf::Bindings>(strict) != b.problems().empty()) __builtin_trap();
  return 0;
}
