/*
 * Floating-point numbers go to text and back here through one set of functions, whichever standard
 * library is in use. The charsFallback versions are compiled in every build: reading checks the
 * text against the grammar by hand and only then gives the accepted stretch to strtof or strtod.
 * Writing searches for the shortest digits with snprintf, lays them out as fixed or scientific,
 * and hands the result to put. The functions directly in rf are thin forwards, to std where
 * __cpp_lib_to_chars is defined and to the fallback otherwise.
 */
#include "platform/Toolchain.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

namespace rf {

namespace charsFallback {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// True when the text at p starts with `word` (lowercase), in any case.
bool startsWithWord(const char* p, const char* last, const char* word) {
  // Setting bit 0x20 turns an upper-case ASCII letter into its lower-case form: 'I' (0x49) becomes
  // 'i' (0x69). The end is tested before each read because the text need not be zero-terminated.
  for (; *word; ++word, ++p)
    if (p >= last || (*p | 0x20) != *word) return false;
  return true;
}

// chars_format is a bit mask in which general is fixed and scientific together, so general answers
// true for either bit.
bool has(std::chars_format fmt, std::chars_format bit) {
  return (static_cast<unsigned>(fmt) & static_cast<unsigned>(bit)) != 0;
}

template <class T>
std::from_chars_result parse(const char* first, const char* last, T& out, std::chars_format fmt) {
  const char* p = first;
  // Only '-' is skipped. A '+' stays in place, so "+1" finds no digits and is refused below.
  const bool negative = p < last && *p == '-';
  if (negative) ++p;
  if (startsWithWord(p, last, "inf")) {
    p += 3;
    // The longer word counts only when complete: "infinit" is read as "inf" and the result points
    // at "init".
    if (startsWithWord(p, last, "inity")) p += 5;
    out = negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    return {p, std::errc()};
  }
  if (startsWithWord(p, last, "nan")) {
    p += 3;
    if (p < last && *p == '(') {
      // The bracketed part is taken only if it is closed. For "nan(12" p stays just after "nan".
      const char* q = p + 1;
      while (q < last && (isDigit(*q) || *q == '_' || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z'))) ++q;
      if (q < last && *q == ')') p = q + 1;
    }
    const T nan = std::numeric_limits<T>::quiet_NaN();
    out = negative ? -nan : nan;
    return {p, std::errc()};
  }
  // Digits on both sides of the point count together, so "5." and ".5" pass while "." and "-" do
  // not.
  int digits = 0;
  while (p < last && isDigit(*p)) ++p, ++digits;
  if (p < last && *p == '.') {
    ++p;
    while (p < last && isDigit(*p)) ++p, ++digits;
  }
  if (digits == 0) return {first, std::errc::invalid_argument};
  if (has(fmt, std::chars_format::scientific)) {
    bool exponent = false;
    // A second pointer looks ahead, and p moves only once an exponent digit is seen. With general,
    // "1e+" therefore reads as 1 and leaves "e+" unread.
    const char* e = p;
    if (e < last && (*e == 'e' || *e == 'E')) {
      ++e;
      if (e < last && (*e == '+' || *e == '-')) ++e;
      if (e < last && isDigit(*e)) {
        while (e < last && isDigit(*e)) ++e;
        p = e;
        exponent = true;
      }
    }
    if (!exponent && !has(fmt, std::chars_format::fixed)) return {first, std::errc::invalid_argument};
  }
  // strtod reads what the grammar above accepted, and nothing more.
  char small[64];
  // strtod needs a terminating zero, which the caller's range may lack. Up to 63 characters are
  // copied to the stack and longer text to a string. The cut also stops "0x10" after its "0".
  std::string large;
  const size_t n = static_cast<size_t>(p - first);
  const char* text = small;
  if (n < sizeof small) {
    std::memcpy(small, first, n);
    small[n] = '\0';
  } else {
    large.assign(first, n);
    text = large.c_str();
  }
  // The C functions set errno on a range error but do not clear it on success, so an old ERANGE
  // would be mistaken for a new one.
  errno = 0;
  T v;
  if constexpr (std::is_same_v<T, float>)
    v = std::strtof(text, nullptr);
  else
    v = std::strtod(text, nullptr);
  // ERANGE can also accompany a tiny but usable subnormal result, so only infinity or zero counts
  // as a failure. It returns before out is assigned.
  if (errno == ERANGE && (std::isinf(v) || v == 0)) return {p, std::errc::result_out_of_range};
  out = v;
  return {p, std::errc()};
}

// The shortest digits that read back to v (finite): `digits` without a
// point, `exponent` the power of ten of the first digit.
template <class T>
int shortestDigits(T v, char* digits, int& exponent) {
  // 9 digits tell any two floats apart and 17 any two doubles, which bounds the search.
  constexpr int kMaxDigits = std::is_same_v<T, float> ? 9 : 17;
  char buf[64];
  int precision = 1;
  for (;; ++precision) {
    // %e puts one digit before the point, hence precision - 1 after it. For 0.1f the first try,
    // "1e-01", already reads back to the same float, giving digits "1" and exponent -1.
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, static_cast<double>(v));
    T back;
    if constexpr (std::is_same_v<T, float>)
      back = std::strtof(buf, nullptr);
    else
      back = std::strtod(buf, nullptr);
    if (back == v || precision == kMaxDigits) break;
  }
  const char* p = buf;
  if (*p == '-') ++p;
  int n = 0;
  for (; *p != 'e'; ++p)
    if (isDigit(*p)) digits[n++] = *p;
  exponent = std::atoi(p + 1);
  return n;
}

std::to_chars_result put(char* first, char* last, const std::string& text) {
  // Text that does not fit writes nothing at all; text that fits gets no terminating zero.
  if (static_cast<size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc()};
}

// A whole number is written with its exact digits (as %.0f), not the
// shortest ones padded with zeros: the standard library does so.
std::string fixedText(const char* d, int n, int x, double magnitude) {
  std::string s;
  // The digits "15" show the three cases: x = 1 is the whole number 15, x = 0 gives "1.5", and x =
  // -2 gives "0.015".
  if (x >= n - 1) {
    // Room for x + 1 digits and the zero that snprintf appends; the second resize cuts that zero
    // off.
    s.resize(static_cast<size_t>(x) + 2);
    s.resize(static_cast<size_t>(std::snprintf(s.data(), s.size(), "%.0f", magnitude)));
  } else if (x >= 0) {
    s.assign(d, x + 1);
    s += '.';
    s.append(d + x + 1, n - x - 1);
  } else {
    s = "0.";
    s.append(static_cast<size_t>(-x - 1), '0');
    s.append(d, n);
  }
  return s;
}

std::string scientificText(const char* d, int n, int x) {
  std::string s(1, d[0]);
  if (n > 1) {
    s += '.';
    s.append(d + 1, n - 1);
  }
  char e[16];
  // The exponent has at least two digits, as in "1e-05", and grows to three when needed.
  std::snprintf(e, sizeof e, "e%c%02d", x < 0 ? '-' : '+', x < 0 ? -x : x);
  return s + e;
}

// Text for infinity and NaN, as the standard library writes them.
bool special(double v, std::string& out) {
  if (std::isfinite(v)) return false;
  // signbit also sees the sign of a NaN, which a comparison with zero would miss.
  out = std::signbit(v) ? "-" : "";
  out += std::isinf(v) ? "inf" : "nan";
  return true;
}

// fmt: general picks the shorter of fixed and scientific, ties to fixed.
template <class T>
std::to_chars_result shortest(char* first, char* last, T v, std::chars_format fmt) {
  std::string text;
  if (!special(static_cast<double>(v), text)) {
    char d[32];
    int x = 0;
    const int n = shortestDigits(v, d, x);
    // Both layouts are built without the sign, so it cannot affect the choice. 10000 ties with
    // "1e+04" at five characters and stays fixed, while 100000 loses to "1e+05".
    const std::string fixed = fixedText(d, n, x, std::fabs(static_cast<double>(v)));
    const std::string scientific = scientificText(d, n, x);
    text = std::signbit(v) ? "-" : "";
    if (fmt == std::chars_format::fixed)
      text += fixed;
    else if (fmt == std::chars_format::scientific)
      text += scientific;
    else
      text += fixed.size() <= scientific.size() ? fixed : scientific;
  }
  return put(first, last, text);
}

}  // namespace

// The type of out selects strtof or strtod, so a float is rounded once, straight from the text.
std::from_chars_result fromChars(const char* first, const char* last, float& out, std::chars_format fmt) {
  return parse(first, last, out, fmt);
}
std::from_chars_result fromChars(const char* first, const char* last, double& out, std::chars_format fmt) {
  return parse(first, last, out, fmt);
}
std::to_chars_result toChars(char* first, char* last, float value) {
  return shortest(first, last, value, std::chars_format::general);
}
std::to_chars_result toChars(char* first, char* last, double value) {
  return shortest(first, last, value, std::chars_format::general);
}
std::to_chars_result toChars(char* first, char* last, double value, std::chars_format fmt) {
  return shortest(first, last, value, fmt);
}
std::to_chars_result toChars(char* first, char* last, float value, std::chars_format fmt, int precision) {
  const char* pattern = fmt == std::chars_format::fixed        ? "%.*f"
                        : fmt == std::chars_format::scientific ? "%.*e"
                                                               : "%.*g";
  std::string text;
  if (!special(value, text)) {
    // The first call only measures and the second writes. The extra character holds snprintf's
    // terminating zero and is dropped afterwards.
    const int n = std::snprintf(nullptr, 0, pattern, precision, static_cast<double>(value));
    text.resize(static_cast<size_t>(n) + 1);
    std::snprintf(text.data(), text.size(), pattern, precision, static_cast<double>(value));
    text.resize(static_cast<size_t>(n));
  }
  return put(first, last, text);
}

}  // namespace charsFallback

#if defined(__cpp_lib_to_chars)
std::from_chars_result fromChars(const char* first, const char* last, float& out, std::chars_format fmt) {
  return std::from_chars(first, last, out, fmt);
}
std::from_chars_result fromChars(const char* first, const char* last, double& out, std::chars_format fmt) {
  return std::from_chars(first, last, out, fmt);
}
std::to_chars_result toChars(char* first, char* last, float value) {
  return std::to_chars(first, last, value);
}
std::to_chars_result toChars(char* first, char* last, double value) {
  return std::to_chars(first, last, value);
}
std::to_chars_result toChars(char* first, char* last, double value, std::chars_format fmt) {
  return std::to_chars(first, last, value, fmt);
}
std::to_chars_result toChars(char* first, char* last, float value, std::chars_format fmt, int precision) {
  return std::to_chars(first, last, value, fmt, precision);
}
#else
std::from_chars_result fromChars(const char* first, const char* last, float& out, std::chars_format fmt) {
  return charsFallback::fromChars(first, last, out, fmt);
}
std::from_chars_result fromChars(const char* first, const char* last, double& out, std::chars_format fmt) {
  return charsFallback::fromChars(first, last, out, fmt);
}
std::to_chars_result toChars(char* first, char* last, float value) {
  return charsFallback::toChars(first, last, value);
}
std::to_chars_result toChars(char* first, char* last, double value) {
  return charsFallback::toChars(first, last, value);
}
std::to_chars_result toChars(char* first, char* last, double value, std::chars_format fmt) {
  return charsFallback::toChars(first, last, value, fmt);
}
std::to_chars_result toChars(char* first, char* last, float value, std::chars_format fmt, int precision) {
  return charsFallback::toChars(first, last, value, fmt, precision);
}
#endif

}  // namespace rf
