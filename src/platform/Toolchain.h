#pragma once
// What differs between the toolchains the engine is built with: g++ and
// clang++ on the desktop (libstdc++, glibc), and emscripten for the browser
// (its libc++ has coroutines only as <experimental/coroutine>, no
// std::bit_cast, no floating-point from_chars/to_chars; its libc has no
// malloc_trim; std::thread works only in a -pthread build). Code that needs
// one of these goes through this header, so that every toolchain gets the
// same results from one spelling.

#include <charconv>
#include <system_error>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
#endif

namespace rf {

// The coroutine library: std, or std::experimental where that is all there
// is (coro::coroutine_handle, coro::suspend_always ...).
#if __has_include(<coroutine>)
namespace coro = std;
#else
namespace coro = std::experimental;
#endif

// Whether std::thread can start a thread. A single-threaded browser build
// has none: work that would go to a thread runs on the caller's.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kHasThreads = false;
#else
inline constexpr bool kHasThreads = true;
#endif

// Gives the heap's free pages back to the system where the C library can
// (glibc); elsewhere the allocator keeps them.
inline void releaseFreeMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

// std::bit_cast, which that libc++ lacks: the builtin every compiler here
// implements it with.
template <class To, class From>
constexpr To bitCast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From), "bitCast between types of one size");
  return __builtin_bit_cast(To, from);
}

// Floating-point text, with the contract of std::from_chars and
// std::to_chars: the same accepted grammar (an optional '-', no '+', no
// leading space, no hex; "inf", "infinity" and "nan" in any case; fixed
// forms have no exponent), the same results and errors (out_of_range for a
// value too large or one that rounds to zero from a non-zero text, the value
// untouched then), the same text out (the shortest that reads back to the
// same bits; with a precision, printf's %.Ng). Where the standard library
// has them these are its functions; charsFallback below stands in otherwise.
std::from_chars_result fromChars(const char* first, const char* last, float& out,
                                 std::chars_format fmt = std::chars_format::general);
std::from_chars_result fromChars(const char* first, const char* last, double& out,
                                 std::chars_format fmt = std::chars_format::general);
// The shortest text (fixed or scientific, whichever is shorter).
std::to_chars_result toChars(char* first, char* last, float value);
std::to_chars_result toChars(char* first, char* last, double value);
// The shortest text in the form fmt (fixed or scientific).
std::to_chars_result toChars(char* first, char* last, double value, std::chars_format fmt);
// fmt with `precision` digits, as printf: general is %.Ng.
std::to_chars_result toChars(char* first, char* last, float value, std::chars_format fmt, int precision);

// The same functions built on strtod/strtof and snprintf (the "C" locale),
// for a standard library without floating-point charconv. Built
// everywhere, so the desktop's tests hold them to the standard's results.
namespace charsFallback {
std::from_chars_result fromChars(const char* first, const char* last, float& out, std::chars_format fmt);
std::from_chars_result fromChars(const char* first, const char* last, double& out, std::chars_format fmt);
std::to_chars_result toChars(char* first, char* last, float value);
std::to_chars_result toChars(char* first, char* last, double value);
std::to_chars_result toChars(char* first, char* last, double value, std::chars_format fmt);
std::to_chars_result toChars(char* first, char* last, float value, std::chars_format fmt, int precision);
}  // namespace charsFallback

}  // namespace rf
