/*
 * Keeps one array of components per hook: disable leaves a null hole, and compact closes the holes
 * while preserving order. makeRoom and release maintain the counts behind the reserved space. A
 * component's hookSlot_ must match its position, so compact rewrites it.
 */
#include "platform/HookLists.h"

#include <algorithm>

#include "platform/Component.h"
#include "platform/TypeInfo.h"

namespace rf {

void HookLists::makeRoom(const Component& c) {
  if (!(c.type_->hooks & ((1u << kCount) - 1))) return;
  const HandleId id = c.handleId();
  if (id.index >= counted_.size()) counted_.resize(std::max<size_t>(id.index + 1, 2 * counted_.size()));
  // An equal generation means c is counted already; a different one means a new component in a
  // reused handle slot.
  if (counted_[id.index] == id.generation) return;
  counted_[id.index] = id.generation;
  for (int i = 0; i < kCount; ++i) {
    if (!(c.type_->hooks & (1u << i))) continue;
    std::vector<Component*>& items = lists_[i].items;
    // When the count reaches 3, want is 6; at capacity 4 the next line reserves max(6, 8) = 8.
    const size_t want = 2 * ++lists_[i].room;
    if (want > items.capacity()) items.reserve(std::max(want, 2 * items.capacity()));
  }
}

void HookLists::release(const Component& c) {
  const HandleId id = c.handleId();
  if (id.index >= counted_.size() || counted_[id.index] != id.generation) return;
  counted_[id.index] = 0;
  for (int i = 0; i < kCount; ++i)
    if (c.type_->hooks & (1u << i)) --lists_[i].room;
}

void HookLists::enable(Component& c) {
  for (int i = 0; i < kCount; ++i) {
    if (!(c.type_->hooks & (1u << i)) || c.hookSlot_[i] >= 0) continue;
    // Must come before the slot is taken from size(), since compacting shrinks the list.
    if (lists_[i].items.size() == lists_[i].items.capacity()) compact(static_cast<Hook>(i));
    c.hookSlot_[i] = static_cast<int>(lists_[i].items.size());
    lists_[i].items.push_back(&c);
  }
}

void HookLists::disable(Component& c) {
  for (int i = 0; i < kCount; ++i) {
    if (c.hookSlot_[i] < 0) continue;
    lists_[i].items[c.hookSlot_[i]] = nullptr;
    ++lists_[i].holes;
    c.hookSlot_[i] = -1;
  }
}

void HookLists::compact(Hook hook) {
  List& l = lists_[hook];
  // Moving entries during a call would make its index loop skip some.
  if (l.iterating || l.holes == 0) return;
  size_t w = 0;
  for (size_t r = 0; r < l.items.size(); ++r) {
    if (Component* c = l.items[r]) {
      c->hookSlot_[hook] = static_cast<int>(w);
      l.items[w++] = c;
    }
  }
  l.items.resize(w);
  l.holes = 0;
}

}  // namespace rf
