// Scripts and replay records: any bytes are read or refused with a message;
// every action read, written back with formatAction and read again, is the
// same action.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "app/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto parsed = rf::parseScript(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.txt");
  if (auto* e = std::get_if<rf::ScriptError>(&parsed)) {
    if (e->message.empty()) __builtin_trap();
    return 0;
  }
  for (const rf::ScriptAction& a : std::get<rf::Script>(parsed).actions) {
    auto again = rf::parseScript(rf::formatAction(a), "again.txt");
    auto* s = std::get_if<rf::Script>(&again);
    if (!s || s->actions.size() != 1) __builtin_trap();
    rf::ScriptAction b = s->actions[0];
    b.line = a.line;
    if (!(b == a)) __builtin_trap();
  }
  return 0;
}
