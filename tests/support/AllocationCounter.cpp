/*
 * Replaces the global operator new and delete with versions built on malloc and free, which add to
 * a per-thread tally while counting is switched on. The tally is never reset: a counter notes its
 * value at construction and reports the difference. Counters can nest if they end in reverse
 * order.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local bool counting = false;
thread_local int seen = 0;

void* allocate(std::size_t size) {
  if (counting) ++seen;
  // malloc(0) may return null, which would look like exhausted memory here, so an empty request
  // asks for one byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* allocateAligned(std::size_t size, std::align_val_t al) {
  if (counting) ++seen;
  std::size_t a = static_cast<std::size_t>(al);
  // Rounds up to a multiple of the alignment, as aligned_alloc may require: 40 bytes at alignment
  // 32 become 64. Zero stays zero, so the call below uses one whole alignment unit.
  std::size_t rounded = (size + a - 1) / a * a;
  if (void* p = std::aligned_alloc(a, rounded ? rounded : a)) return p;
  throw std::bad_alloc();
}
}  // namespace

// Every form pairs with free(), so sanitizers see matching calls.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    // Goes through the throwing path, so nothrow requests are counted too.
    return allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t n, std::align_val_t a) { return allocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return allocateAligned(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace rftest {

AllocationCounter::AllocationCounter() : start_(seen), wasCounting_(counting) { counting = true; }
// Restores the earlier flag rather than clearing it, so an enclosing counter goes on counting.
AllocationCounter::~AllocationCounter() { counting = wasCounting_; }
int AllocationCounter::count() const { return seen - start_; }

}  // namespace rftest
