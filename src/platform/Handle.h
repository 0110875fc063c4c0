#pragma once
// Generation-checked handles. Every scene object and every component owns a
// slot in one process-wide table; a Ref keeps the slot index and the
// generation it saw, so a Ref to something destroyed reads as null instead of
// dangling. Slots are reused through a free list: no allocation in steady play
// once the table has grown to the peak object count.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rf {

struct HandleId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 is never a live generation
  constexpr bool operator==(const HandleId&) const = default;
};

class HandleTable {
 public:
  HandleId acquire(void* target);
  void release(HandleId id);
  void* resolve(HandleId id) const {
    if (id.generation == 0 || id.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[id.index];
    return s.generation == id.generation ? s.target : nullptr;
  }
  size_t liveCount() const { return live_; }
  // Every index acquire has handed out so far is below this.
  size_t slotCount() const { return slots_.size(); }

 private:
  struct Slot {
    void* target = nullptr;
    uint32_t generation = 0;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  size_t live_ = 0;
};

// Ref<T>'s check in builds without NDEBUG: says on stderr that a Ref of the
// type named in `where` (the compiler's name of the checking function) was
// dereferenced while null or after its target was destroyed, and aborts.
[[noreturn]] void stopOnDeadRef(HandleId id, const char* where);

// The table shared by objects and components. Only the logic thread uses it.
// Made at its first use; inline, since it is asked on every Ref dereference.
inline HandleTable& handles() {
  static HandleTable table;
  return table;
}

}  // namespace rf
