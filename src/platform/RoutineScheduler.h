#pragma once
// The scheduler of timed routines and delayed calls of one World.
//
// Every live routine has a slot (coroutine, owner, generation) and waits in
// exactly one place, chosen by what it waits for:
//   next frame, another  the frame list, in start order, walked by every
//   routine, no wait     frame pass: these are resumed or checked each frame
//                        anyway, and an entry resumed into the same kind of
//                        wait stays where it is
//   game / real seconds  a min-heap by waking time each: a pass pops what is
//                        due and never looks at the rest
//   end of frame         a list with the frame the wait began in
// Waits of the frame list's kinds that begin while it is not being walked
// in place (starts, timers that fired, the end-of-frame pass) join it at the
// start of the next frame pass. A frame list entry holds the coroutine and
// the frame from which it is due, so a pass reads nothing else for a routine
// whose next-frame wait is over; the slot knows where its entry is, and a
// routine that ends or moves marks it dropped (the list is compacted after
// the pass). The other entries carry the slot's generation: a stopped
// routine's entry is dropped where it is next met (the heaps are rebuilt
// when such entries outnumber the live ones), so stopping never searches. A
// routine's place in the order is its start number, shared with the delayed
// calls.
//
// The World resumes routines in two passes per frame:
//   run(false)  step 4: timed, next-frame and routine waits that are over,
//               interleaved with the delayed calls that are due, all in the
//               order they were started
//   run(true)   step 7: routines waiting for the end of the frame
// What a pass resumes is what was due when it began (game and real time do
// not move within a pass), plus the routine waits whose routine ended
// earlier in the same pass; what the pass starts or schedules waits for the
// next one. A routine belongs to the component that started it; the World
// ends a component's routines (stopAll) when its object is switched off or
// removed and its delayed calls (cancelInvokes) when it is removed. Stopping
// a routine from inside itself marks it and it ends when it next suspends.
// Slots, lists, heaps and the delayed calls keep their memory (each has room
// for 64 routines from the start), and the coroutine frames come from
// RoutinePool, whose first slab the first scheduler makes: steady play
// allocates nothing.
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
  explicit RoutineScheduler(const Time& time);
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
  enum Flags : uint8_t { kLive = 1, kRunning = 2, kStopRequested = 4 };
  static constexpr uint32_t kNotListed = UINT32_MAX;
  // Listed::due besides a frame number: a wait for another routine (looked
  // at where it is met) and an entry to drop.
  static constexpr uint64_t kAwaiting = UINT64_MAX - 1;
  static constexpr uint64_t kDropped = UINT64_MAX;

  struct Hot {
    coro::coroutine_handle<Routine::promise_type> h;
    uint32_t generation = 0;
    WaitKind kind = WaitKind::None;
    uint8_t flags = 0;
  };
  struct Cold {
    Component* owner = nullptr;
    RoutineHandle other;           // the routine awaited by a WaitKind::Routine wait
    uint32_t listed = kNotListed;  // its entry in the frame list
  };
  // An entry of the frame list: all that a frame pass reads for a routine
  // whose next-frame wait is over, besides its coroutine frame. due is the
  // frameCount from which it resumes (0 for no wait; an entry that has been
  // resumed keeps it, as it is due in every later pass), or one of the marks
  // above; the slot's entry is marked kDropped when the routine ends or
  // moves elsewhere, so an entry never outlives its coroutine.
  struct Listed {
    coro::coroutine_handle<Routine::promise_type> h;
    uint64_t due;
  };
  // Beside each entry: its place in the order and its slot.
  struct ListedOrder {
    uint64_t seq;
    uint32_t index;
  };
  // A routine's place in the order.
  struct Waiter {
    uint64_t seq;
    uint32_t index, generation;  // generation 0: a dropped entry
  };
  struct Incoming {
    Waiter w;
    uint64_t due;
  };
  struct Timed {
    double at;  // seconds on the wait's clock
    Waiter w;
  };
  struct Framed {
    uint64_t frame;  // the frameCount it is due in, or after
    Waiter w;
  };
  struct Delayed {
    HandleId owner;
    const OpDesc* op;
    double at;
    uint64_t seq;
  };

  void resume(uint32_t index, uint64_t seq);
  // Ends the routine if it returned or was stopped while it ran.
  bool finishIfOver(uint32_t index);
  // Files a wait for game or real seconds or for the end of the frame.
  void fileOutsideTheList(const WaitRequest& wait, const Waiter& w);
  void settle(uint32_t index, uint64_t seq);
  void settleListed(size_t at);
  void runListed(size_t begin, size_t end);
  bool admitListed(size_t at);
  void finish(uint32_t index);
  // Whether the routine is on the stack (resumed and not yet suspended).
  bool onStack(uint32_t index) const;
  void requestStop(uint32_t index);
  bool current(const Waiter& w) const { return hot_[w.index].generation == w.generation; }
  void pushTimed(std::vector<Timed>& heap, double at, const Waiter& w);
  void popDue(std::vector<Timed>& heap, double now);
  void dropStale(std::vector<Timed>& heap, uint32_t& stale);
  void mergeIncoming();
  void dropListed();
  void runFramePass();
  void runEndOfFramePass();

  const Time& time_;
  std::vector<Hot> hot_;  // by slot
  std::vector<Cold> cold_;
  std::vector<uint32_t> free_;
  std::vector<Listed> listed_;                  // the frame list, by seq
  std::vector<ListedOrder> listedOrder_;        // beside it
  std::vector<Incoming> incoming_;              // to join it at the next frame pass
  bool listedDropped_ = false;                  // entries of it to drop after the pass
  const Listed* resuming_ = nullptr;            // the entry a frame pass is resuming
  uint32_t stopsPending_ = 0;                   // routines on the stack asked to stop
  std::vector<Timed> gameTimers_, realTimers_;  // min-heaps by `at`
  uint32_t staleGame_ = 0, staleReal_ = 0;      // entries of ended routines in them, at most
  std::vector<Framed> endOfFrame_;
  std::vector<Waiter> ready_;     // the timers due in this pass, by seq
  std::vector<Delayed> delayed_;  // by seq
  size_t live_ = 0;
  uint64_t seq_ = 0;  // start order of routines and delayed calls alike
  bool endOfFramePass_ = false;
};

}  // namespace rf
