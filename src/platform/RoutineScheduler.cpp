#include "platform/RoutineScheduler.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "platform/Component.h"
#include "platform/TypeInfo.h"

namespace rf {

namespace {

constexpr uint64_t kNone = std::numeric_limits<uint64_t>::max();
// A heap is rebuilt without the entries of ended routines once there are this
// many of them and they are at least half of it.
constexpr uint32_t kStaleRebuild = 64;

bool laterTimer(const auto& a, const auto& b) { return a.at > b.at; }
bool bySeq(const auto& a, const auto& b) { return a.seq < b.seq; }

}  // namespace

RoutineScheduler::~RoutineScheduler() { clear(); }

void RoutineScheduler::clear() {
  for (Hot& s : hot_)
    if (s.flags & kLive) {
      s.flags = 0;
      s.h.destroy();
    }
  listed_.clear();
  incoming_.clear();
  listedDropped_ = false;
  gameTimers_.clear();
  realTimers_.clear();
  staleGame_ = staleReal_ = 0;
  endOfFrame_.clear();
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
    index = static_cast<uint32_t>(hot_.size());
    hot_.emplace_back();
    cold_.emplace_back();
    // Room for every slot to come back, made now: ending routines allocates nothing.
    if (free_.capacity() < hot_.capacity()) free_.reserve(hot_.capacity());
  }
  Hot& s = hot_[index];
  s.h = h;
  if (++s.generation == 0) s.generation = 1;
  s.flags = kLive;
  s.kind = WaitKind::None;
  cold_[index].owner = &owner;
  ++live_;
  ++owner.routineCount_;
  RoutineHandle handle{index, s.generation};
  resume(index, ++seq_);
  return handle;
}

[[gnu::always_inline]] inline void RoutineScheduler::resume(uint32_t index, uint64_t seq, Waiter* place) {
  auto h = hot_[index].h;
  hot_[index].kind = WaitKind::None;
  hot_[index].flags |= kRunning;
  tRequestedWait.kind = WaitKind::None;
  h.resume();
  const WaitKind kind = tRequestedWait.kind;
  Hot& s = hot_[index];  // the slots may have grown meanwhile
  s.flags &= ~kRunning;
  // The common case, a next-frame wait resumed from the frame list into
  // another, stays here; the rest is settled apart.
  if (kind == WaitKind::NextFrame && place && !(s.flags & kStopRequested) && !h.done()) {
    s.kind = kind;
    s.frameMark = static_cast<uint16_t>(time_.frameCount);
    return;
  }
  settle(index, seq, place);
}

void RoutineScheduler::settle(uint32_t index, uint64_t seq, Waiter* place) {
  const WaitRequest wait = tRequestedWait;
  tRequestedWait.kind = WaitKind::None;  // for a routine that started this one
  Hot& s = hot_[index];
  if (s.h.done() || (s.flags & kStopRequested)) {
    if (place) {
      place->generation = 0;
      listedDropped_ = true;
    }
    finish(index);
    return;
  }
  s.kind = wait.kind;
  switch (wait.kind) {
    case WaitKind::NextFrame:
      s.frameMark = static_cast<uint16_t>(time_.frameCount);
      break;
    case WaitKind::Routine:
      cold_[index].other = wait.awaited();
      break;
    case WaitKind::None:
      break;
    default: {
      const Waiter w{seq, index, s.generation};
      if (place) {
        place->generation = 0;
        listedDropped_ = true;
      }
      if (wait.kind == WaitKind::GameSeconds)
        pushTimed(gameTimers_, time_.time + wait.value, w);
      else if (wait.kind == WaitKind::RealSeconds)
        pushTimed(realTimers_, time_.realTime + wait.value, w);
      else
        endOfFrame_.push_back({time_.frameCount + (endOfFramePass_ ? 1 : 0), w});
      return;
    }
  }
  if (!place) incoming_.push_back({seq, index, s.generation});
}

void RoutineScheduler::finish(uint32_t index) {
  Hot& s = hot_[index];
  if (!(s.flags & kLive)) return;
  if (s.kind == WaitKind::GameSeconds) ++staleGame_;
  if (s.kind == WaitKind::RealSeconds) ++staleReal_;
  s.kind = WaitKind::None;
  auto h = s.h;
  s.flags = 0;
  s.h = nullptr;
  if (++s.generation == 0) s.generation = 1;
  Cold& c = cold_[index];
  if (c.owner) --c.owner->routineCount_;
  c.owner = nullptr;
  --live_;
  free_.push_back(index);
  h.destroy();
}

bool RoutineScheduler::isRunning(RoutineHandle r) const {
  return r.generation != 0 && r.index < hot_.size() && (hot_[r.index].flags & kLive) &&
         hot_[r.index].generation == r.generation;
}

void RoutineScheduler::stop(RoutineHandle r) {
  if (!isRunning(r)) return;
  Hot& s = hot_[r.index];
  if (s.flags & kRunning)
    s.flags |= kStopRequested;
  else
    finish(r.index);
}

void RoutineScheduler::stopAll(Component& owner) {
  for (uint32_t i = 0; i < hot_.size() && owner.routineCount_ > 0; ++i) {
    if (!(hot_[i].flags & kLive) || cold_[i].owner != &owner) continue;
    if (hot_[i].flags & kRunning) {
      // It is the routine on the stack: it goes when it next suspends. It no
      // longer counts for its owner, which may be about to be deleted.
      hot_[i].flags |= kStopRequested;
      --owner.routineCount_;
      cold_[i].owner = nullptr;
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

void RoutineScheduler::pushTimed(std::vector<Timed>& heap, double at, const Waiter& w) {
  heap.push_back({at, w});
  std::push_heap(heap.begin(), heap.end(), laterTimer<Timed, Timed>);
}

void RoutineScheduler::dropStale(std::vector<Timed>& heap, uint32_t& stale) {
  if (stale < kStaleRebuild || stale * 2 < heap.size()) return;
  std::erase_if(heap, [&](const Timed& t) { return !current(t.w); });
  std::make_heap(heap.begin(), heap.end(), laterTimer<Timed, Timed>);
  stale = 0;
}

void RoutineScheduler::popDue(std::vector<Timed>& heap, double now) {
  while (!heap.empty() && now + kTimeEpsilon >= heap.front().at) {
    std::pop_heap(heap.begin(), heap.end(), laterTimer<Timed, Timed>);
    ready_.push_back(heap.back().w);
    heap.pop_back();
  }
}

void RoutineScheduler::mergeIncoming() {
  if (incoming_.empty()) return;
  if (!std::is_sorted(incoming_.begin(), incoming_.end(), bySeq<Waiter, Waiter>))
    std::sort(incoming_.begin(), incoming_.end(), bySeq<Waiter, Waiter>);
  size_t i = listed_.size(), j = incoming_.size();
  if (i == 0 || listed_.back().seq < incoming_.front().seq) {
    listed_.insert(listed_.end(), incoming_.begin(), incoming_.end());
  } else {
    // Merged from the back, in place.
    listed_.resize(i + j);
    for (size_t k = i + j; j > 0;) {
      if (i > 0 && listed_[i - 1].seq > incoming_[j - 1].seq)
        listed_[--k] = listed_[--i];
      else
        listed_[--k] = incoming_[--j];
    }
  }
  incoming_.clear();
}

void RoutineScheduler::run(bool endOfFrame) {
  if (endOfFrame) {
    if (!endOfFrame_.empty()) runEndOfFramePass();
  } else {
    runFramePass();
  }
}

void RoutineScheduler::runEndOfFramePass() {
  // Keeps the waits meant for the next frame (begun in this pass); entries
  // of ended routines go.
  endOfFramePass_ = true;
  ready_.clear();
  const uint64_t now = time_.frameCount;
  size_t kept = 0;
  for (const Framed& f : endOfFrame_) {
    if (!current(f.w)) continue;
    if (now >= f.frame)
      ready_.push_back(f.w);
    else
      endOfFrame_[kept++] = f;
  }
  endOfFrame_.resize(kept);
  // The list keeps its waits in the order they began, which is not always the
  // start order.
  if (!std::is_sorted(ready_.begin(), ready_.end(), bySeq<Waiter, Waiter>))
    std::sort(ready_.begin(), ready_.end(), bySeq<Waiter, Waiter>);
  for (const Waiter& w : ready_)
    if (current(w) && !(hot_[w.index].flags & kRunning)) resume(w.index, w.seq);
  endOfFramePass_ = false;
}

void RoutineScheduler::runFramePass() {
  dropStale(gameTimers_, staleGame_);
  dropStale(realTimers_, staleReal_);
  mergeIncoming();
  ready_.clear();
  popDue(gameTimers_, time_.time);
  popDue(realTimers_, time_.realTime);
  if (!std::is_sorted(ready_.begin(), ready_.end(), bySeq<Waiter, Waiter>))
    std::sort(ready_.begin(), ready_.end(), bySeq<Waiter, Waiter>);

  // Three queues in start order, merged: the frame list (each entry checked
  // as it is met), the timers due, and the delayed calls. What the pass
  // adds waits for the next one.
  const size_t nl = listed_.size(), nr = ready_.size(), nd = delayed_.size();
  size_t il = 0, ir = 0, id = 0;
  const uint16_t mark = static_cast<uint16_t>(time_.frameCount);
  for (;;) {
    const uint64_t sr = ir < nr ? ready_[ir].seq : kNone;
    const uint64_t sd = id < nd ? delayed_[id].seq : kNone;
    const uint64_t bound = std::min(sr, sd);
    // The frame list up to the next timer or delayed call, walked in place.
    for (; il < nl && listed_[il].seq < bound; ++il) {
      Waiter& w = listed_[il];
      const Hot& s = hot_[w.index];
      if (s.generation != w.generation) {
        w.generation = 0;
        listedDropped_ = true;
        continue;
      }
      if (s.flags & kRunning) continue;
      const bool ready = s.kind == WaitKind::NextFrame ? s.frameMark != mark
                         : s.kind == WaitKind::Routine ? !isRunning(cold_[w.index].other)
                                                       : s.kind == WaitKind::None;
      if (ready) resume(w.index, w.seq, &w);
    }
    if (sr < sd) {
      const Waiter w = ready_[ir++];
      if (current(w) && !(hot_[w.index].flags & kRunning)) resume(w.index, w.seq);
    } else if (sd != kNone) {
      Delayed d = delayed_[id];
      if (d.op && time_.time + kTimeEpsilon >= d.at) {
        delayed_[id].op = nullptr;
        void* p = handles().resolve(d.owner);
        if (p) d.op->call(*static_cast<Component*>(p), OpArg{});
      }
      ++id;
    } else if (il >= nl) {
      break;
    }
  }
  if (listedDropped_) {
    std::erase_if(listed_, [](const Waiter& w) { return w.generation == 0; });
    listedDropped_ = false;
  }
  if (nd) std::erase_if(delayed_, [](const Delayed& d) { return !d.op; });
}

}  // namespace rf
