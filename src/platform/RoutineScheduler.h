#pragma once
// The scheduler of timed routines and delayed calls of one World.
//
// It keeps every live routine in a slot (coroutine, owner, wait) and their
// start order; the World resumes them in two passes per frame:
//   run(false)  step 4: timed, next-frame and routine waits that are over,
//               interleaved with the delayed calls that are due, all in the
//               order they were started
//   run(true)   step 7: routines waiting for the end of the frame
// A routine belongs to the component that started it; the World ends a
// component's routines (stopAll) when its object is switched off or removed
// and its delayed calls (cancelInvokes) when it is removed. Stopping a
// routine from inside itself marks it and it ends when it next suspends.
// Slots, the order list and the delayed calls keep their memory, and the
// coroutine frames come from RoutinePool: steady play allocates nothing.
// Logic thread only; components reach it through Component::startRoutine
// and World::startRoutine.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Handle.h"
#include "platform/Routine.h"
#include "platform/Time.h"

namespace rf {

class Component;
struct OpDesc;

class RoutineScheduler {
 public:
  // Waits are measured on `time`, the owning World's clock.
  explicit RoutineScheduler(const Time& time) : time_(time) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the routine at once up to its first wait. An empty handle when the
  // owner's object is not active or is being destroyed (the routine is
  // dropped unrun); a routine that returned before its first wait leaves a
  // handle that is no longer running.
  RoutineHandle start(Component& owner, Routine routine);
  // Harmless for a handle whose routine has ended.
  void stop(RoutineHandle handle);
  void stopAll(Component& owner);
  bool isRunning(RoutineHandle handle) const;
  size_t count() const { return live_; }

  // Calls the registered operation of owner after delay game seconds,
  // unless the owner is gone by then. An unknown operation is reported on
  // stderr and nothing is scheduled.
  void invoke(Component& owner, std::string_view operation, double delay);
  void cancelInvokes(Component& owner);

  // One pass: step 4 (endOfFrame false) or step 7 (true) of the frame.
  void run(bool endOfFrame);
  // Destroys every live coroutine frame without resuming it (shutdown).
  void clear();

 private:
  struct Slot {
    coro::coroutine_handle<Routine::promise_type> h;
    Component* owner = nullptr;
    uint32_t generation = 0;
    bool live = false;
    bool running = false;
    bool stopRequested = false;
    WaitRequest wait;
    double wakeAt = 0;
    uint64_t frameMark = 0;
    uint64_t seq = 0;
  };
  struct Delayed {
    HandleId owner;
    const OpDesc* op;
    double at;
    uint64_t seq;
  };
  struct OrderEntry {
    uint32_t index, generation;
  };

  void resume(uint32_t index);
  void finish(uint32_t index);
  bool isReady(const Slot& s, bool endOfFrame) const;
  void dropFinished(bool endOfFrame);

  const Time& time_;
  std::vector<Slot> slots_;
  std::vector<OrderEntry> order_;  // live routines in start order
  std::vector<uint32_t> free_;
  std::vector<Delayed> delayed_;
  size_t live_ = 0;
  uint64_t seq_ = 0;  // start order of routines and delayed calls alike
  bool endOfFramePass_ = false;
  bool ended_ = false;  // a routine ended since the order list was compacted
  int endOfFrameWaiters_ = 0;
};

}  // namespace rf
