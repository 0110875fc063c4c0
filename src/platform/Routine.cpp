#include "platform/Routine.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

namespace rf {

namespace {

// Frames are carved in size classes of 64-byte steps up to 2 KiB; each class
// keeps a free list threaded through the returned blocks.
constexpr std::size_t kStep = 64;
constexpr std::size_t kClasses = 32;

struct FreeBlock {
  FreeBlock* next;
};

struct Pool {
  FreeBlock* heads[kClasses] = {};
  std::size_t outstanding = 0;
  ~Pool() {
    for (auto*& h : heads)
      while (h) {
        FreeBlock* n = h->next;
        ::operator delete(h);
        h = n;
      }
  }
};

Pool& pool() {
  static Pool p;
  return p;
}

}  // namespace

void* RoutinePool::allocate(std::size_t size) {
  Pool& p = pool();
  ++p.outstanding;
  std::size_t cls = (size + kStep - 1) / kStep;
  if (cls == 0 || cls > kClasses) return ::operator new(size);
  FreeBlock*& head = p.heads[cls - 1];
  if (head) {
    FreeBlock* b = head;
    head = b->next;
    return b;
  }
  return ::operator new(cls* kStep);
}

void RoutinePool::deallocate(void* ptr, std::size_t size) noexcept {
  Pool& p = pool();
  --p.outstanding;
  std::size_t cls = (size + kStep - 1) / kStep;
  if (cls == 0 || cls > kClasses) {
    ::operator delete(ptr);
    return;
  }
  auto* b = static_cast<FreeBlock*>(ptr);
  b->next = p.heads[cls - 1];
  p.heads[cls - 1] = b;
}

std::size_t RoutinePool::outstanding() { return pool().outstanding; }

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "runfire: a routine threw: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "runfire: a routine threw\n");
  }
  std::abort();
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = nullptr;
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

}  // namespace rf
