/*
 * Keeps the per-hook lists and each component's stored slots in step, so that switching off blanks
 * one entry and compaction closes the gaps later.
 */
#include "platform/HookLists.h"

#include "platform/Component.h"
#include "platform/TypeInfo.h"

namespace rf {

void HookLists::enable(Component& c) {
  for (int i = 0; i < kCount; ++i) {
    if (!(c.type_->hooks & (1u << i)) || c.hookSlot_[i] >= 0) continue;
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
  if (l.iterating || l.holes == 0) return;
  size_t w = 0;
  for (size_t r = 0; r < l.items.size(); ++r) {
    if (Component* c = l.items[r]) {
      // Moved entries need their slot rewritten: [A, null, C] becomes [A, C], and C's slot goes
      // from 2 to 1.
      c->hookSlot_[hook] = static_cast<int>(w);
      l.items[w++] = c;
    }
  }
  l.items.resize(w);
  l.holes = 0;
}

}  // namespace rf
