/*
 * Puts its own functions in front of glibc's heap, so that an allocation made anywhere in the
 * program first passes through count() and is then served by the matching __libc_ function. Frees
 * go straight to __libc_free and are not counted. Both malloc and operator new draw on the same
 * heap, so a block may be released through either side's replacement.
 */
#include "support/Allocations.h"

#include <execinfo.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void* __libc_memalign(size_t, size_t);
extern "C" void __libc_free(void*);

namespace rfbench {
std::atomic<long> gAllocs{0};
bool gCounting = false;
bool gTrace = false;
}  // namespace rfbench

using rfbench::gAllocs;
using rfbench::gCounting;
using rfbench::gTrace;

namespace {

// RUNFIRE_TRACE_ALLOCS=1: the call stack of each counted allocation goes to
// stderr. backtrace() may allocate the first time it runs (it loads the
// unwinder), so it runs once at start-up, and a nested allocation while a
// stack is printed is counted but not traced.
thread_local bool tTracing = false;

struct TraceSetUp {
  TraceSetUp() {
    const char* v = std::getenv("RUNFIRE_TRACE_ALLOCS");
    if (!v || std::strcmp(v, "1") != 0) return;
    void* frames[1];
    backtrace(frames, 1);
    gTrace = true;
  }
} gTraceSetUp;

void count() {
  if (!gCounting) return;
  ++gAllocs;
  if (!gTrace || tTracing) return;
  tTracing = true;
  void* frames[32];
  const int n = backtrace(frames, 32);
  static const char kHead[] = "counted allocation:\n";
  // write() and backtrace_symbols_fd() send their text straight to descriptor 2; stdio or
  // backtrace_symbols() could allocate in the middle of an allocation.
  [[maybe_unused]] ssize_t w = write(2, kHead, sizeof kHead - 1);
  backtrace_symbols_fd(frames, n, 2);
  tTracing = false;
}

void* aligned(size_t n, std::align_val_t a) {
  count();
  // operator new may not return null, even for 0 bytes, so such a request asks for 1 and a null
  // result can only mean failure.
  if (void* p = __libc_memalign(static_cast<size_t>(a), n ? n : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

extern "C" void* malloc(size_t n) {
  count();
  return __libc_malloc(n);
}
extern "C" void* calloc(size_t a, size_t b) {
  count();
  return __libc_calloc(a, b);
}
extern "C" void* realloc(void* p, size_t n) {
  count();
  return __libc_realloc(p, n);
}
extern "C" void free(void* p) { __libc_free(p); }
void* operator new(size_t n) {
  count();
  // Calls __libc_malloc rather than malloc, which would count the allocation twice. Plain new[]
  // needs no replacement, as the library's default forwards to this operator.
  if (void* p = __libc_malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(size_t n, std::align_val_t a) { return aligned(n, a); }
void* operator new[](size_t n, std::align_val_t a) { return aligned(n, a); }
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete(void* p, size_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { __libc_free(p); }
