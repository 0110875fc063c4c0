#include "platform/Routine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

namespace rf {

namespace {

// Frames are carved in size classes of 16-byte steps up to 2 KiB; each class
// keeps a free list threaded through the returned blocks. Blocks come from
// chunks aligned to a cache line, packed: the frames of routines started
// together lie side by side, and a pass over many of them reads as few
// lines as their size allows.
constexpr std::size_t kStep = 16;
constexpr std::size_t kClasses = 128;
constexpr std::size_t kLine = 64;
constexpr std::size_t kChunkBytes = 16384;

struct FreeBlock {
  FreeBlock* next;
};

struct Chunk {
  Chunk* next;
};

struct Pool {
  FreeBlock* heads[kClasses] = {};
  Chunk* chunks = nullptr;
  std::size_t outstanding = 0;
  ~Pool() {
    while (chunks) {
      Chunk* n = chunks->next;
      ::operator delete (chunks, std::align_val_t{kLine});
      chunks = n;
    }
  }
  // Fills the free list of a class with a new chunk's blocks, lowest address first.
  void grow(std::size_t cls) {
    const std::size_t size = cls * kStep;
    const std::size_t blocks = std::max<std::size_t>(8, kChunkBytes / size);
    auto* mem = static_cast<char*>(::operator new (kLine + blocks * size, std::align_val_t{kLine}));
    auto* chunk = reinterpret_cast<Chunk*>(mem);
    chunk->next = chunks;
    chunks = chunk;
    for (std::size_t i = blocks; i-- > 0;) {
      auto* b = reinterpret_cast<FreeBlock*>(mem + kLine + i * size);
      b->next = heads[cls - 1];
      heads[cls - 1] = b;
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
  if (!head) p.grow(cls);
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
