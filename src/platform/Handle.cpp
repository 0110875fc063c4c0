/*
 * Hands out generation-stamped slots, most recently freed first, and advances the generation on
 * both acquire and release, so an id stops resolving as soon as its slot is released.
 */
#include "platform/Handle.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace rf {

HandleId HandleTable::acquire(void* target) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back({});
  }
  Slot& s = slots_[index];
  s.target = target;
  // A new slot goes from 0 to 1 here, to 2 on release and to 3 on reuse; wrapping skips 0, which
  // marks a null id.
  if (++s.generation == 0) s.generation = 1;
  ++live_;
  return {index, s.generation};
}

void HandleTable::release(HandleId id) {
  // A stale or repeated release stops here, so an index cannot enter free_ twice.
  if (resolve(id) == nullptr) return;
  Slot& s = slots_[id.index];
  s.target = nullptr;
  if (++s.generation == 0) s.generation = 1;
  free_.push_back(id.index);
  --live_;
}

void stopOnDeadRef(HandleId id, const char* where) {
  // g++ names the function "... [with T = rf::Body]", clang "... [T = rf::Body]".
  std::string_view type = where;
  const size_t at = type.find("T = ");
  type = at == std::string_view::npos ? std::string_view("T") : type.substr(at + 4);
  type = type.substr(0, type.find_first_of(";]"));
  const int n = static_cast<int>(type.size());
  if (id.generation == 0)
    std::fprintf(stderr, "runfire: a null Ref<%.*s> was dereferenced\n", n, type.data());
  else
    std::fprintf(stderr, "runfire: a Ref<%.*s> was dereferenced after its target was destroyed (slot %u)\n",
                 n, type.data(), id.index);
  std::abort();
}

}  // namespace rf
