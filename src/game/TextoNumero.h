#pragma once
// How the screens write numbers, into a caller's buffer so that labels
// rewritten every frame do not allocate.
//   geral:   the general form of a float: no decimal point for whole numbers,
//            at most 7 significant digits (1500 -> "1500", 166.6667 -> "166.6667")
//   inteiro: the whole part, truncated towards zero (152.9 -> 152, -0.5 -> 0)

#include <cmath>
#include <cstddef>
#include <cstdio>

namespace TextoNumero {

inline long long inteiro(float v) {
  if (!(std::fabs(v) < 9.0e18f)) return v > 0 ? 9000000000000000000LL : (v < 0 ? -9000000000000000000LL : 0);
  return static_cast<long long>(v);
}

// prefix followed by the float in its general form.
inline const char* geral(char* out, std::size_t n, const char* prefix, float v) {
  std::snprintf(out, n, "%s%.7g", prefix, static_cast<double>(v));
  return out;
}

// prefix followed by a whole number.
inline const char* numero(char* out, std::size_t n, const char* prefix, long long v) {
  std::snprintf(out, n, "%s%lld", prefix, v);
  return out;
}

}  // namespace TextoNumero
