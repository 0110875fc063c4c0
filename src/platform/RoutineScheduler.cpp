#include "platform/RoutineScheduler.h"

#include <algorithm>
#include <cstdio>

#include "platform/Component.h"
#include "platform/TypeInfo.h"

namespace rf {

RoutineScheduler::~RoutineScheduler() { clear(); }

void RoutineScheduler::clear() {
  for (auto& s : slots_)
    if (s.live) {
      s.live = false;
      s.h.destroy();
    }
}

RoutineHandle RoutineScheduler::start(Component& owner, Routine routine) {
  auto h = routine.release();
  if (!h) return {};
  if (!owner.gameObject().activeInHierarchy() || owner.gameObject().isDestroying()) {
    h.destroy();
    return {};
  }
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
    // Room for every slot to come back, made now: ending routines allocates nothing.
    if (free_.capacity() < slots_.capacity()) free_.reserve(slots_.capacity());
  }
  Slot& s = slots_[index];
  s.h = h;
  s.owner = &owner;
  if (++s.generation == 0) s.generation = 1;
  s.live = true;
  s.running = false;
  s.stopRequested = false;
  s.seq = ++seq_;
  ++live_;
  ++owner.routineCount_;
  RoutineHandle handle{index, s.generation};
  order_.push_back({index, s.generation});
  resume(index);
  return handle;
}

void RoutineScheduler::resume(uint32_t index) {
  auto h = slots_[index].h;
  if (slots_[index].wait.kind == WaitKind::EndOfFrame) --endOfFrameWaiters_;
  slots_[index].wait.kind = WaitKind::None;
  slots_[index].running = true;
  h.resume();
  Slot& s = slots_[index];  // the vector may have grown meanwhile
  s.running = false;
  if (h.done() || s.stopRequested) {
    finish(index);
    return;
  }
  s.wait = h.promise().wait;
  switch (s.wait.kind) {
    case WaitKind::GameSeconds:
      s.wakeAt = time_.time + s.wait.value;
      break;
    case WaitKind::RealSeconds:
      s.wakeAt = time_.realTime + s.wait.value;
      break;
    case WaitKind::NextFrame:
      s.frameMark = time_.frameCount;
      break;
    case WaitKind::EndOfFrame:
      s.frameMark = time_.frameCount + (endOfFramePass_ ? 1 : 0);
      ++endOfFrameWaiters_;
      break;
    default:
      break;
  }
}

void RoutineScheduler::finish(uint32_t index) {
  Slot& s = slots_[index];
  if (!s.live) return;
  if (s.wait.kind == WaitKind::EndOfFrame) --endOfFrameWaiters_;
  s.wait.kind = WaitKind::None;
  ended_ = true;
  auto h = s.h;
  s.live = false;
  s.h = nullptr;
  if (++s.generation == 0) s.generation = 1;
  if (s.owner) --s.owner->routineCount_;
  s.owner = nullptr;
  --live_;
  free_.push_back(index);
  h.destroy();
}

bool RoutineScheduler::isRunning(RoutineHandle r) const {
  return r.generation != 0 && r.index < slots_.size() && slots_[r.index].live &&
         slots_[r.index].generation == r.generation;
}

void RoutineScheduler::stop(RoutineHandle r) {
  if (!isRunning(r)) return;
  Slot& s = slots_[r.index];
  if (s.running)
    s.stopRequested = true;
  else
    finish(r.index);
}

void RoutineScheduler::stopAll(Component& owner) {
  for (uint32_t i = 0; i < slots_.size() && owner.routineCount_ > 0; ++i) {
    Slot& s = slots_[i];
    if (!s.live || s.owner != &owner) continue;
    if (s.running) {
      // It is the routine on the stack: it goes when it next suspends. It no
      // longer counts for its owner, which may be about to be deleted.
      s.stopRequested = true;
      --owner.routineCount_;
      s.owner = nullptr;
    } else {
      finish(i);
    }
  }
}

void RoutineScheduler::invoke(Component& owner, std::string_view operation, double delay) {
  const OpDesc* op = owner.type().op(operation);
  if (!op) {
    std::fprintf(stderr, "runfire: %s has no operation '%.*s' to call later\n", owner.type().name.c_str(),
                 static_cast<int>(operation.size()), operation.data());
    return;
  }
  delayed_.push_back({owner.handleId(), op, time_.time + std::max(0.0, delay), ++seq_});
}

void RoutineScheduler::cancelInvokes(Component& owner) {
  for (auto& d : delayed_)
    if (d.owner == owner.handleId()) d.op = nullptr;
}

bool RoutineScheduler::isReady(const Slot& s, bool endOfFrame) const {
  switch (s.wait.kind) {
    case WaitKind::GameSeconds:
      return !endOfFrame && time_.time + kTimeEpsilon >= s.wakeAt;
    case WaitKind::RealSeconds:
      return !endOfFrame && time_.realTime + kTimeEpsilon >= s.wakeAt;
    case WaitKind::NextFrame:
      return !endOfFrame && time_.frameCount > s.frameMark;
    case WaitKind::EndOfFrame:
      return endOfFrame && time_.frameCount >= s.frameMark;
    case WaitKind::Routine:
      return !endOfFrame && !isRunning(s.wait.other);
    case WaitKind::None:
      return !endOfFrame;
  }
  return false;
}

void RoutineScheduler::run(bool endOfFrame) {
  if (endOfFrame && endOfFrameWaiters_ == 0) return;
  endOfFramePass_ = endOfFrame;
  // Routines and delayed calls run interleaved in the order they were
  // started; what they start during the pass waits for the next one.
  size_t nr = order_.size();
  size_t nd = endOfFrame ? 0 : delayed_.size();
  size_t ir = 0, id = 0;
  while (ir < nr || id < nd) {
    bool takeRoutine;
    if (ir >= nr) {
      takeRoutine = false;
    } else if (id >= nd) {
      takeRoutine = true;
    } else {
      const OrderEntry& e = order_[ir];
      const Slot& s = slots_[e.index];
      takeRoutine = !s.live || s.generation != e.generation || s.seq < delayed_[id].seq;
    }
    if (takeRoutine) {
      OrderEntry e = order_[ir++];
      const Slot& s = slots_[e.index];
      if (!s.live || s.generation != e.generation || s.running) continue;
      if (isReady(s, endOfFrame)) resume(e.index);
    } else {
      Delayed d = delayed_[id];
      if (d.op && time_.time + kTimeEpsilon >= d.at) {
        delayed_[id].op = nullptr;
        void* p = handles().resolve(d.owner);
        if (p) d.op->call(*static_cast<Component*>(p), OpArg{});
      }
      ++id;
    }
  }
  dropFinished(endOfFrame);
  endOfFramePass_ = false;
}

void RoutineScheduler::dropFinished(bool endOfFrame) {
  // Keeps the order of what is left; delayed calls are dropped only in the
  // frame pass, which is the one that ran them.
  if (ended_) {
    ended_ = false;
    size_t w = 0;
    for (size_t r = 0; r < order_.size(); ++r) {
      OrderEntry e = order_[r];
      if (slots_[e.index].live && slots_[e.index].generation == e.generation) order_[w++] = e;
    }
    order_.resize(w);
  }
  if (!endOfFrame && !delayed_.empty())
    delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(), [](const Delayed& d) { return !d.op; }),
                   delayed_.end());
}

}  // namespace rf
