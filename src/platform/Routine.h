#pragma once
// Timed routines: C++20 coroutines that the frame loop resumes (RoutineScheduler.h).
//
//   rf::Routine Blink() {
//     for (int i = 0; i < 7; ++i) { sprite->visible = !sprite->visible; co_await rf::waitSeconds(0.1f); }
//   }
//   ...
//   startRoutine(Blink());   // runs at once up to the first wait
//
// A routine belongs to the component that started it. It ends when it
// returns, when it is stopped (by handle or with all routines of its
// component), or when its object is switched off or destroyed. Waits:
//   waitSeconds(s)      game seconds: frozen while the time scale is 0
//   waitRealSeconds(s)  real seconds: run on while the game is paused
//   nextFrame()         resume in the next frame's routine step
//   endOfFrame()        resume after this frame has been drawn
//   co_await handle     resume once another routine has ended
// (or a WaitAwaiter holding any of them); a routine awaits nothing else.
// Frames come from a pool (see RoutinePool) so steady play does not touch the
// heap. Routines run only on the logic thread.

#include <cstddef>
#include <cstdint>

#include "platform/Toolchain.h"

namespace rf {

enum class WaitKind : uint8_t { None, GameSeconds, RealSeconds, NextFrame, EndOfFrame, Routine };

struct RoutineHandle {
  uint32_t index = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return generation != 0; }
  constexpr bool operator==(const RoutineHandle&) const = default;
};

// Coroutine frames for the whole process, in size classes of 16 bytes up
// to 2 KiB, each with a free list. A class whose list is empty takes its
// next block from the current slab (32 KiB, made by reserve()), so a frame
// size met for the first time costs no allocation while the slab lasts;
// only when it is used up is another slab allocated. Frames larger than the
// biggest class go to operator new. Slabs live until the process ends.
// Logic thread only.
class RoutinePool {
 public:
  // Makes the first slab if there is none yet (each RoutineScheduler asks).
  static void reserve();
  static void* allocate(std::size_t size);
  static void deallocate(void* p, std::size_t size) noexcept;
  static std::size_t outstanding();  // frames handed out and not yet returned
};

// A wait: what an awaiter asks for as its routine suspends.
struct WaitRequest {
  struct Other {
    uint32_t index, generation;
  };
  WaitKind kind = WaitKind::None;
  union {
    double value = 0;  // seconds, for the timed waits
    Other other;       // the awaited routine, for WaitKind::Routine
  };
  RoutineHandle awaited() const { return {other.index, other.generation}; }
};

// The wait asked for by the routine that last suspended on this thread. The
// awaiters below write it as their routine suspends, and a routine that
// returns writes None (its final suspension); a routine awaits nothing else
// (promise_type::await_transform), so as a resume returns this is the wait
// of the routine resumed, whatever the routines it started asked for, and
// the scheduler reads it then without setting it before. Frames keep no
// copy of it: a frame that fits a cache line keeps a pass over many
// routines cheap.
inline thread_local WaitRequest tRequestedWait;

template <WaitKind K>
struct FrameWait;
template <WaitKind K>
struct TimedWait;
struct RoutineWait;
struct WaitAwaiter;

class Routine {
 public:
  struct promise_type {
    Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalSuspend {
      bool await_ready() const noexcept { return false; }
      void await_suspend(coro::coroutine_handle<promise_type>) const noexcept {
        tRequestedWait.kind = WaitKind::None;
      }
      void await_resume() const noexcept {}
    };
    FinalSuspend final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception();
    // A routine awaits the waits below and nothing else: every suspension
    // names its wait.
    template <WaitKind K>
    FrameWait<K> await_transform(FrameWait<K> w) noexcept;
    template <WaitKind K>
    TimedWait<K> await_transform(TimedWait<K> w) noexcept;
    RoutineWait await_transform(RoutineWait w) noexcept;
    RoutineWait await_transform(RoutineHandle other) noexcept;
    WaitAwaiter await_transform(WaitAwaiter w) noexcept;
    static void* operator new(std::size_t size) { return RoutinePool::allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { RoutinePool::deallocate(p, size); }
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  // Gives the coroutine to the scheduler.
  coro::coroutine_handle<promise_type> release() {
    auto h = h_;
    h_ = nullptr;
    return h;
  }

 private:
  explicit Routine(coro::coroutine_handle<promise_type> h) : h_(h) {}
  coro::coroutine_handle<promise_type> h_;
};

// Any wait, chosen at run time (a table of waits, a parameter).
struct WaitAwaiter {
  WaitRequest request;
  bool await_ready() const noexcept { return false; }
  void await_suspend(coro::coroutine_handle<Routine::promise_type>) const noexcept {
    tRequestedWait = request;
  }
  void await_resume() const noexcept {}
};

// The awaiters of the functions below: nothing for a frame wait, 8 bytes for
// a timed or routine wait. Each converts to a WaitAwaiter.
template <WaitKind K>
struct FrameWait {
  bool await_ready() const noexcept { return false; }
  void await_suspend(coro::coroutine_handle<Routine::promise_type>) const noexcept {
    tRequestedWait.kind = K;
  }
  void await_resume() const noexcept {}
  operator WaitAwaiter() const { return {{K, {0}}}; }
};

template <WaitKind K>
struct TimedWait {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(coro::coroutine_handle<Routine::promise_type>) const noexcept {
    tRequestedWait.kind = K;
    tRequestedWait.value = seconds;
  }
  void await_resume() const noexcept {}
  operator WaitAwaiter() const { return {{K, {seconds}}}; }
};

struct RoutineWait {
  RoutineHandle other;
  bool await_ready() const noexcept { return false; }
  void await_suspend(coro::coroutine_handle<Routine::promise_type>) const noexcept {
    tRequestedWait.kind = WaitKind::Routine;
    tRequestedWait.other = {other.index, other.generation};
  }
  void await_resume() const noexcept {}
  operator WaitAwaiter() const {
    WaitAwaiter a{{WaitKind::Routine, {0}}};
    a.request.other = {other.index, other.generation};
    return a;
  }
};

template <WaitKind K>
FrameWait<K> Routine::promise_type::await_transform(FrameWait<K> w) noexcept {
  return w;
}
template <WaitKind K>
TimedWait<K> Routine::promise_type::await_transform(TimedWait<K> w) noexcept {
  return w;
}
inline RoutineWait Routine::promise_type::await_transform(RoutineWait w) noexcept { return w; }
inline RoutineWait Routine::promise_type::await_transform(RoutineHandle other) noexcept { return {other}; }
inline WaitAwaiter Routine::promise_type::await_transform(WaitAwaiter w) noexcept { return w; }

inline TimedWait<WaitKind::GameSeconds> waitSeconds(double s) { return {s}; }
inline TimedWait<WaitKind::RealSeconds> waitRealSeconds(double s) { return {s}; }
inline FrameWait<WaitKind::NextFrame> nextFrame() { return {}; }
inline FrameWait<WaitKind::EndOfFrame> endOfFrame() { return {}; }
inline RoutineWait operator co_await(RoutineHandle other) { return {other}; }

}  // namespace rf
