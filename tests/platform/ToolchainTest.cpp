/*
 * Runs the number conversions of rf::charsFallback beside std::from_chars and std::to_chars on the
 * same input and fails where they differ. Reading starts from a list of texts, each tried in three
 * formats as float and as double; parsed() folds characters consumed, error code and value bits
 * into one string, so a single comparison covers them. Writing starts from edge values and the bit
 * patterns of patterns(); text() turns the written buffer, or the error code, into a string. The
 * expected side is computed by the standard library at run time, except for the buffer that is too
 * small.
 */
#include "platform/Toolchain.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// The stand-ins the browser build uses must answer as the desktop's standard
// library does, bit for bit and character for character: saves, scripts and
// art read and write the same numbers in both.

template <class T>
std::string parsed(std::from_chars_result r, const char* first, T v) {
  using Bits = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
  // Comparing bits instead of values keeps 0 and -0 apart, and a failure prints the full outcome
  // of both sides.
  return "read " + std::to_string(r.ptr - first) + " chars, error " + std::to_string(static_cast<int>(r.ec)) +
         ", bits " + std::to_string(std::bit_cast<Bits>(v));
}

// Both parsers read the same character range, so the end pointers they return can be compared
// directly.
template <class T>
void expectSameParse(const std::string& text, std::chars_format fmt) {
  const char* first = text.data();
  const char* last = first + text.size();
  // Both start from the same value, exact in float and in double, so a parser that writes its
  // result despite an error shows up as different bits.
  T want = T(-12.5), got = T(-12.5);  // an error leaves the value as it was
  const auto w = std::from_chars(first, last, want, fmt);
  const auto g = rf::charsFallback::fromChars(first, last, got, fmt);
  if (w.ec == std::errc() && std::isnan(want)) {  // NaN payloads may differ; the sign may not
    EXPECT_TRUE(std::isnan(got)) << text;
    EXPECT_EQ(std::signbit(want), std::signbit(got)) << text;
    EXPECT_EQ(w.ptr, g.ptr) << text;
    return;
  }
  EXPECT_EQ(parsed(w, first, want), parsed(g, first, got))
      << '"' << text << "\" as " << (sizeof(T) == 4 ? "float" : "double") << " format "
      << static_cast<int>(fmt);
}

TEST(Toolchain, FallbackReadsNumbersAsTheStandardLibrary) {
  // Groups of edges: signs and bare points, exponents cut short, trailing characters, range
  // limits, then the spellings of infinity and NaN. Some split the two types: 1e39 overflows a
  // float but not a double, and 3.4028236e38 lies just past the point where 3.4028235e38 still
  // rounds to the largest float.
  const std::vector<std::string> texts = {"0",
                                          "-0",
                                          "1.5",
                                          "-1.5",
                                          ".5",
                                          "5.",
                                          ".",
                                          "-",
                                          "",
                                          "+1",
                                          " 1",
                                          "1 ",
                                          "0x10",
                                          "0x",
                                          "1e",
                                          "1e+",
                                          "1e-",
                                          "1E5",
                                          "1e+05",
                                          "2.5e-3",
                                          "12abc",
                                          "1.2.3",
                                          "007",
                                          "0.1",
                                          "3.14159265358979323846264338",
                                          "340282346638528859811704183484516925440",
                                          "3.4028236e38",
                                          "3.4028235e38",
                                          "1e39",
                                          "1e-39",
                                          "1e-46",
                                          "1e-45",
                                          "1e308",
                                          "1e309",
                                          "1e-320",
                                          "1e-330",
                                          "0e999999",
                                          "1e-999999",
                                          "1e999999",
                                          "inf",
                                          "-inf",
                                          "INF",
                                          "Infinity",
                                          "-infinityx",
                                          "infin",
                                          "nan",
                                          "-nan",
                                          "NaN(123abc)",
                                          "nan(",
                                          "nan()",
                                          "nanx",
                                          "in",
                                          "--1",
                                          "-.5",
                                          "-e5",
                                          "e5",
                                          "1e5x",
                                          std::string(100, '9'),
                                          "0." + std::string(80, '0') + "1"};
  // The format changes how far a text is read: "1E5" is three characters and 100000 as general,
  // but one character and 1 as fixed, while scientific refuses "1.5" for want of an exponent.
  for (const std::string& t : texts) {
    for (std::chars_format f :
         {std::chars_format::general, std::chars_format::fixed, std::chars_format::scientific}) {
      expectSameParse<float>(t, f);
      expectSameParse<double>(t, f);
    }
  }
}

// A fixed spread of values: the edges, then bit patterns from a fixed
// sequence, so every exponent and many mantissas are seen.
std::vector<uint64_t> patterns(int count) {
  std::vector<uint64_t> out;
  // The start value is fixed, so a failing pattern comes back in every run.
  uint64_t s = 0x9e3779b97f4a7c15ull;
  for (int i = 0; i < count; ++i) {
    // Adding an odd constant modulo 2^64 does not repeat a state within any count an int can hold.
    // The xor-shifts and odd multiplications below can each be undone, so different states also
    // give different patterns.
    s += 0x9e3779b97f4a7c15ull;
    uint64_t z = s;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    out.push_back(z ^ (z >> 31));
  }
  return out;
}

// Calls write with a buffer and returns what it produced. An error becomes text too, so two
// writers that both fail must fail with the same code.
template <class F>
std::string text(F write) {
  // Large enough for the longest fixed form of a double: the smallest one, 5e-324, takes 326
  // characters ("0.", 323 zeros and a 5). The writers add no terminating zero, so the string ends
  // at r.ptr.
  char buf[800];
  const auto r = write(buf, buf + sizeof buf);
  return r.ec == std::errc() ? std::string(buf, r.ptr) : "error " + std::to_string(static_cast<int>(r.ec));
}

TEST(Toolchain, FallbackWritesNumbersAsTheStandardLibrary) {
  // Values where the shortest form is easy to get wrong: signed zero, the limits of the type, the
  // smallest subnormal, infinities, and sizes where plain and exponent notation compete. 1e7f must
  // come out as "1e+07", five characters against the eight of "10000000".
  std::vector<float> floats = {0.0f,
                               -0.0f,
                               1.0f,
                               100.0f,
                               1e20f,
                               123456789.0f,
                               0.1f,
                               1e-30f,
                               1500.0f,
                               -2.5f,
                               3.4028235e38f,
                               1.17549435e-38f,
                               1e-45f,
                               0.3f,
                               16777216.0f,
                               1e7f,
                               1e-5f,
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN()};
  std::vector<double> doubles = {0.0,        -0.0,
                                 1.0,        0.25,
                                 1.5,        2.0 / 3.0,
                                 1e22,       1e23,
                                 5e-324,     1.7976931348623157e308,
                                 1.0 / 60.0, 3.0 * (1.0 / 60.0),
                                 123.456,    1e-7};
  for (uint64_t p : patterns(4000)) {
    // The cast keeps the low 32 bits. Patterns with all exponent bits set are infinities or NaNs,
    // so these are compared as well.
    floats.push_back(std::bit_cast<float>(static_cast<uint32_t>(p)));
    doubles.push_back(std::bit_cast<double>(p));
  }
  for (float v : floats) {
    // Without a format the shortest text that reads back as the same value is wanted. The message
    // shows the bits, which identify a value even when it is a NaN or -0.
    EXPECT_EQ(text([&](char* a, char* b) { return std::to_chars(a, b, v); }),
              text([&](char* a, char* b) { return rf::charsFallback::toChars(a, b, v); }))
        << std::bit_cast<uint32_t>(v);
    // Nine significant digits are enough to restore any float; 0.1f gives 0.100000001 here, where
    // the shortest form is 0.1.
    EXPECT_EQ(text([&](char* a, char* b) { return std::to_chars(a, b, v, std::chars_format::general, 9); }),
              text([&](char* a, char* b) {
                return rf::charsFallback::toChars(a, b, v, std::chars_format::general, 9);
              }))
        << std::bit_cast<uint32_t>(v);
  }
  for (double v : doubles) {
    EXPECT_EQ(text([&](char* a, char* b) { return std::to_chars(a, b, v); }),
              text([&](char* a, char* b) { return rf::charsFallback::toChars(a, b, v); }))
        << std::bit_cast<uint64_t>(v);
    // Fixed notation must not switch to an exponent, so 1e22 is written out with its 22 zeros.
    EXPECT_EQ(
        text([&](char* a, char* b) { return std::to_chars(a, b, v, std::chars_format::fixed); }),
        text([&](char* a, char* b) { return rf::charsFallback::toChars(a, b, v, std::chars_format::fixed); }))
        << std::bit_cast<uint64_t>(v);
  }
}

TEST(Toolchain, FallbackReportsABufferTooSmall) {
  char buf[4];
  // 123456 needs six characters and the buffer has four. On this error the returned pointer must
  // be the end of the buffer, not the place where writing stopped.
  const auto r = rf::charsFallback::toChars(buf, buf + sizeof buf, 123456.0f);
  EXPECT_EQ(r.ec, std::errc::value_too_large);
  EXPECT_EQ(r.ptr, buf + sizeof buf);
}

}  // namespace
