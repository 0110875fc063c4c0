#include "platform/Handle.h"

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
  if (++s.generation == 0) s.generation = 1;
  ++live_;
  return {index, s.generation};
}

void HandleTable::release(HandleId id) {
  if (resolve(id) == nullptr) return;
  Slot& s = slots_[id.index];
  s.target = nullptr;
  if (++s.generation == 0) s.generation = 1;
  free_.push_back(id.index);
  --live_;
}

}  // namespace rf
