#pragma once
// The World's flat per-hook lists: for each of onFrame, onPhysicsStep and
// onBeforeDraw, the components that override it and are switched on now
// (enabled, onActivate run, object active in the hierarchy), in the order
// they were switched on. A frame calls down a list instead of walking the
// tree.
//
// A component switched off during a call leaves a hole that is skipped and
// closed once no call runs down that list; one switched on during a call is
// appended and first called in the next call. Each component keeps its slot
// in every list (Component::hookSlot_), so switching off costs no search.
//
// Room is made when a component of the scene is made (makeRoom, from the
// World's copies, creations and loads), not when it switches on: each list
// holds twice the components counted for it, so the holes a call leaves
// open and the components switched on again behind them fit as well, and an
// addition to a full list closes its holes first when no call runs down it.
// release gives the count back before the component is deleted.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rf {

class Component;

class HookLists {
 public:
  // Bit i of TypeDesc::hooks says that a type overrides hook i.
  enum Hook { kFrame = 0, kPhysicsStep = 1, kBeforeDraw = 2, kCount = 3 };

  // Into every list whose hook c's type overrides; twice is harmless.
  void enable(Component& c);
  void disable(Component& c);
  // Counts c in the lists of the hooks its type overrides; twice is harmless.
  void makeRoom(const Component& c);
  void release(const Component& c);

  // Calls f(component) for every component in the hook's list.
  template <class F>
  void call(Hook hook, F&& f) {
    List& l = lists_[hook];
    ++l.iterating;
    size_t n = l.items.size();
    for (size_t i = 0; i < n; ++i)
      if (Component* c = l.items[i]) f(*c);
    --l.iterating;
    compact(hook);
  }

 private:
  struct List {
    std::vector<Component*> items;
    int holes = 0;
    int iterating = 0;
    size_t room = 0;  // components counted for this list
  };

  void compact(Hook hook);

  List lists_[kCount];
  // By handle slot: the generation of the component counted there.
  std::vector<uint32_t> counted_;
};

}  // namespace rf
