#include "platform/Routine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

namespace rf {

namespace {

// Blocks are carved in 16-byte steps, packed one after another from a slab
// aligned to a cache line: the frames of routines started together lie side
// by side, whatever their size, and a pass over many of them reads as few
// lines as their sizes allow. A returned block goes to its class's free
// list, threaded through the blocks.
constexpr std::size_t kStep = 16;
constexpr std::size_t kClasses = 128;
constexpr std::size_t kLine = 64;
constexpr std::size_t kSlabBytes = 32768;

struct FreeBlock {
  FreeBlock* next;
};

struct Slab {
  Slab* next;
};

struct Pool {
  FreeBlock* heads[kClasses] = {};
  Slab* slabs = nullptr;
  char* cursor = nullptr;  // the current slab's unused part
  char* limit = nullptr;
  std::size_t outstanding = 0;
  ~Pool() {
    while (slabs) {
      Slab* n = slabs->next;
      ::operator delete (slabs, std::align_val_t{kLine});
      slabs = n;
    }
  }
  void give(char* block, std::size_t size) {
    auto* b = reinterpret_cast<FreeBlock*>(block);
    b->next = heads[size / kStep - 1];
    heads[size / kStep - 1] = b;
  }
  // A new slab; what is left of the current one goes to the free list of
  // its size.
  void addSlab() {
    if (limit - cursor >= static_cast<std::ptrdiff_t>(kStep))
      give(cursor, static_cast<std::size_t>(limit - cursor));
    auto* mem = static_cast<char*>(::operator new (kSlabBytes, std::align_val_t{kLine}));
    auto* slab = reinterpret_cast<Slab*>(mem);
    slab->next = slabs;
    slabs = slab;
    cursor = mem + kLine;
    limit = mem + kSlabBytes;
  }
  void* carve(std::size_t size) {
    if (limit - cursor < static_cast<std::ptrdiff_t>(size)) addSlab();
    char* b = cursor;
    cursor += size;
    return b;
  }
};

Pool& pool() {
  static Pool p;
  return p;
}

}  // namespace

void RoutinePool::reserve() {
  Pool& p = pool();
  if (!p.slabs) p.addSlab();
}

void* RoutinePool::allocate(std::size_t size) {
  Pool& p = pool();
  ++p.outstanding;
  std::size_t cls = (size + kStep - 1) / kStep;
  if (cls == 0 || cls > kClasses) return ::operator new(size);
  FreeBlock*& head = p.heads[cls - 1];
  if (!head) return p.carve(cls * kStep);
  FreeBlock* b = head;
  head = b->next;
  return b;
}

void RoutinePool::deallocate(void* ptr, std::size_t size) noexcept {
  Pool& p = pool();
  --p.outstanding;
  std::size_t cls = (size + kStep - 1) / kStep;
  if (cls == 0 || cls > kClasses) {
    ::operator delete(ptr);
    return;
  }
  p.give(static_cast<char*>(ptr), cls * kStep);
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
