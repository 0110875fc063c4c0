/*
 * Checks a name and returns the first problem found, or an empty string.
 */
#include "platform/Names.h"

namespace rf {

std::string nameProblem(std::string_view name) {
  if (name.empty()) return "is empty";
  if (name.size() > 200) return "is longer than 200 bytes";
  for (char ch : name) {
    // Unsigned, since bytes above 0x7f may be negative as char and pass for control characters.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '/') return "holds '/'";
    if (c == '\\') return "holds '\\'";
    if (c < 0x20 || c == 0x7f) return "holds a control character";
  }
  if (name.find("..") != std::string_view::npos) return "holds '..'";
  return {};
}

}  // namespace rf
