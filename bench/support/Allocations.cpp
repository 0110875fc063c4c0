/*
 * Passes allocation calls through to glibc's own __libc_ entry points, which do the real work, so
 * the replacements here never call themselves.
 */
#include "support/Allocations.h"

#include <cstddef>
#include <new>

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void __libc_free(void*);

namespace rfbench {
std::atomic<long> gAllocs{0};
bool gCounting = false;
}  // namespace rfbench

using rfbench::gAllocs;
using rfbench::gCounting;

extern "C" void* malloc(size_t n) {
  if (gCounting) ++gAllocs;
  return __libc_malloc(n);
}
extern "C" void* calloc(size_t a, size_t b) {
  if (gCounting) ++gAllocs;
  return __libc_calloc(a, b);
}
extern "C" void* realloc(void* p, size_t n) {
  if (gCounting) ++gAllocs;
  return __libc_realloc(p, n);
}
extern "C" void free(void* p) { __libc_free(p); }
// Goes to __libc_malloc directly, so one new counts once, not again in malloc above. A size of 0
// asks for 1 byte, because new must return a non-null pointer.
void* operator new(size_t n) {
  if (gCounting) ++gAllocs;
  if (void* p = __libc_malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete(void* p, size_t) noexcept { __libc_free(p); }
