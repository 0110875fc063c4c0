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

// Room made up front for this many routines, so the first routines of a
// new kind of object find their slots and list entries already there.
constexpr size_t kRoutinesUpFront = 64;

RoutineScheduler::RoutineScheduler(const Time& time) : time_(time) {
  RoutinePool::reserve();
  hot_.reserve(kRoutinesUpFront);
  cold_.reserve(kRoutinesUpFront);
  free_.reserve(kRoutinesUpFront);
  listed_.reserve(kRoutinesUpFront);
  listedOrder_.reserve(kRoutinesUpFront);
  incoming_.reserve(kRoutinesUpFront);
  gameTimers_.reserve(kRoutinesUpFront);
  realTimers_.reserve(kRoutinesUpFront);
  endOfFrame_.reserve(kRoutinesUpFront);
  ready_.reserve(kRoutinesUpFront);
  delayed_.reserve(kRoutinesUpFront);
}

RoutineScheduler::~RoutineScheduler() { clear(); }

void RoutineScheduler::clear() {
  for (Hot& s : hot_)
    if (s.flags & kLive) {
      if (s.flags & kStopRequested) --stopsPending_;
      s.flags = 0;
      s.h.destroy();
    }
  for (Cold& c : cold_) c.listed = kNotListed;
  listed_.clear();
  listedOrder_.clear();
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

// A resume from anywhere but the frame list: a start, a timer that fired, the
// end-of-frame pass.
void RoutineScheduler::resume(uint32_t index, uint64_t seq) {
  auto h = hot_[index].h;
  hot_[index].kind = WaitKind::None;
  hot_[index].flags |= kRunning;
  h.resume();
  hot_[index].flags &= ~kRunning;  // the slots may have grown meanwhile
  settle(index, seq);
}

bool RoutineScheduler::finishIfOver(uint32_t index) {
  const Hot& s = hot_[index];
  if (!s.h.done() && !(s.flags & kStopRequested)) return false;
  finish(index);
  return true;
}

void RoutineScheduler::fileOutsideTheList(const WaitRequest& wait, const Waiter& w) {
  switch (wait.kind) {
    case WaitKind::GameSeconds:
      pushTimed(gameTimers_, time_.time + wait.value, w);
      break;
    case WaitKind::RealSeconds:
      pushTimed(realTimers_, time_.realTime + wait.value, w);
      break;
    case WaitKind::EndOfFrame:
      endOfFrame_.push_back({time_.frameCount + (endOfFramePass_ ? 1 : 0), w});
      break;
    default:
      break;
  }
}

void RoutineScheduler::settle(uint32_t index, uint64_t seq) {
  const WaitRequest wait = tRequestedWait;
  if (finishIfOver(index)) return;
  Hot& s = hot_[index];
  const WaitKind kind = wait.kind;
  s.kind = kind;
  const Waiter w{seq, index, s.generation};
  switch (kind) {
    case WaitKind::NextFrame:
      incoming_.push_back({w, time_.frameCount + 1});
      break;
    case WaitKind::Routine:
      cold_[index].other = wait.awaited();
      incoming_.push_back({w, kAwaiting});
      break;
    case WaitKind::None:
      incoming_.push_back({w, 0});
      break;
    default:
      fileOutsideTheList(wait, w);
      break;
  }
}

// What a resume from the frame list left that is not a plain next-frame
// wait: the routine ended, was stopped, or waits for something else.
void RoutineScheduler::settleListed(size_t at) {
  const WaitRequest wait = tRequestedWait;
  const uint32_t index = listedOrder_[at].index;
  if (finishIfOver(index)) return;
  Hot& s = hot_[index];
  const WaitKind kind = wait.kind;
  s.kind = kind;
  Listed& e = listed_[at];
  switch (kind) {
    case WaitKind::NextFrame:
      if (e.due > time_.frameCount) e.due = time_.frameCount + 1;
      return;
    case WaitKind::Routine:
      cold_[index].other = wait.awaited();
      e.due = kAwaiting;
      return;
    case WaitKind::None:
      e.due = 0;
      return;
    default:
      break;
  }
  e.due = kDropped;
  listedDropped_ = true;
  cold_[index].listed = kNotListed;
  fileOutsideTheList(wait, {listedOrder_[at].seq, index, s.generation});
}

void RoutineScheduler::finish(uint32_t index) {
  Hot& s = hot_[index];
  if (!(s.flags & kLive)) return;
  if (s.kind == WaitKind::GameSeconds) ++staleGame_;
  if (s.kind == WaitKind::RealSeconds) ++staleReal_;
  s.kind = WaitKind::None;
  auto h = s.h;
  if (s.flags & kStopRequested) --stopsPending_;
  s.flags = 0;
  s.h = nullptr;
  if (++s.generation == 0) s.generation = 1;
  Cold& c = cold_[index];
  if (c.owner) --c.owner->routineCount_;
  c.owner = nullptr;
  if (c.listed != kNotListed) {
    listed_[c.listed].due = kDropped;
    listedDropped_ = true;
    c.listed = kNotListed;
  }
  --live_;
  free_.push_back(index);
  h.destroy();
}

bool RoutineScheduler::onStack(uint32_t index) const {
  if (hot_[index].flags & (kRunning | kStopRequested)) return true;
  const uint32_t at = cold_[index].listed;
  return at != kNotListed && &listed_[at] == resuming_;
}

void RoutineScheduler::requestStop(uint32_t index) {
  Hot& s = hot_[index];
  if (s.flags & kStopRequested) return;
  s.flags |= kStopRequested;
  ++stopsPending_;
}

bool RoutineScheduler::isRunning(RoutineHandle r) const {
  return r.generation != 0 && r.index < hot_.size() && (hot_[r.index].flags & kLive) &&
         hot_[r.index].generation == r.generation;
}

void RoutineScheduler::stop(RoutineHandle r) {
  if (!isRunning(r)) return;
  if (!onStack(r.index)) {
    finish(r.index);
    return;
  }
  requestStop(r.index);  // it ends when it next suspends
}

void RoutineScheduler::stopAll(Component& owner) {
  for (uint32_t i = 0; i < hot_.size() && owner.routineCount_ > 0; ++i) {
    if (!(hot_[i].flags & kLive) || cold_[i].owner != &owner) continue;
    if (onStack(i)) {
      // It is the routine on the stack: it goes when it next suspends. It no
      // longer counts for its owner, which may be about to be deleted.
      requestStop(i);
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
  std::erase_if(incoming_, [&](const Incoming& in) { return !current(in.w); });
  auto bySeqIn = [](const Incoming& a, const Incoming& b) { return a.w.seq < b.w.seq; };
  if (!std::is_sorted(incoming_.begin(), incoming_.end(), bySeqIn))
    std::sort(incoming_.begin(), incoming_.end(), bySeqIn);
  size_t i = listed_.size(), j = incoming_.size();
  auto place = [&](size_t k, const Incoming& in) {
    listed_[k] = {hot_[in.w.index].h, in.due};
    listedOrder_[k] = {in.w.seq, in.w.index};
    cold_[in.w.index].listed = static_cast<uint32_t>(k);
  };
  listed_.resize(i + j);
  listedOrder_.resize(i + j);
  if (j == 0 || i == 0 || listedOrder_[i - 1].seq < incoming_.front().w.seq) {
    for (size_t k = 0; k < j; ++k) place(i + k, incoming_[k]);
  } else {
    // Merged from the back, in place.
    for (size_t k = i + j; j > 0;) {
      if (i > 0 && listedOrder_[i - 1].seq > incoming_[j - 1].w.seq) {
        --k, --i;
        listed_[k] = listed_[i];
        listedOrder_[k] = listedOrder_[i];
        cold_[listedOrder_[k].index].listed = static_cast<uint32_t>(k);
      } else {
        place(--k, incoming_[--j]);
      }
    }
  }
  incoming_.clear();
}

void RoutineScheduler::dropListed() {
  const size_t n = listed_.size();
  size_t kept = 0;
  for (size_t i = 0; i < n; ++i) {
    if (listed_[i].due == kDropped) continue;
    if (kept != i) {
      listed_[kept] = listed_[i];
      listedOrder_[kept] = listedOrder_[i];
      cold_[listedOrder_[kept].index].listed = static_cast<uint32_t>(kept);
    }
    ++kept;
  }
  listed_.resize(kept);
  listedOrder_.resize(kept);
  listedDropped_ = false;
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
    if (current(w) && !onStack(w.index)) resume(w.index, w.seq);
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

  // Three queues in start order, merged: the frame list, walked in runs up
  // to the next timer or delayed call, the timers due, and the delayed
  // calls. What the pass adds waits for the next one.
  const size_t nl = listed_.size(), nr = ready_.size(), nd = delayed_.size();
  size_t il = 0, ir = 0, id = 0;
  for (;;) {
    const uint64_t sr = ir < nr ? ready_[ir].seq : kNone;
    const uint64_t sd = id < nd ? delayed_[id].seq : kNone;
    const uint64_t bound = std::min(sr, sd);
    size_t end = nl;
    if (bound != kNone)
      end = static_cast<size_t>(std::partition_point(listedOrder_.begin() + il, listedOrder_.begin() + nl,
                                                     [&](const ListedOrder& o) { return o.seq < bound; }) -
                                listedOrder_.begin());
    if (il < end) runListed(il, end);
    il = end;
    if (sr < sd) {
      const Waiter w = ready_[ir++];
      if (current(w) && !onStack(w.index)) resume(w.index, w.seq);
    } else if (sd != kNone) {
      Delayed d = delayed_[id];
      if (d.op && time_.time + kTimeEpsilon >= d.at) {
        delayed_[id].op = nullptr;
        void* p = handles().resolve(d.owner);
        if (p) d.op->call(*static_cast<Component*>(p), OpArg{});
      }
      ++id;
    } else {
      break;
    }
  }
  if (listedDropped_) dropListed();
  if (nd) std::erase_if(delayed_, [](const Delayed& d) { return !d.op; });
}

// An entry whose due frame is not over: one waiting for a routine that has
// ended is resumed now; one not due yet, or dropped, is passed over.
[[gnu::noinline]] bool RoutineScheduler::admitListed(size_t at) {
  Listed& e = listed_[at];
  if (e.due != kAwaiting || isRunning(cold_[listedOrder_[at].index].other)) return false;
  e.due = 0;
  return true;
}

// The lean loop of a frame pass, over entries [begin, end) of the frame list.
// Nothing adds to the list or moves it while a pass runs (what it starts or
// moves there waits in incoming_), so the entries stay where they are and the
// loop holds a pointer to them; entries change only in place (finish). Per
// routine whose next-frame wait is over: one compare finds it, one store
// says which entry is on the stack (for stop()), and after the resume one
// branch on two loads sees that it waits for the next frame again and that
// no stop is pending; its entry is left as it is.
void RoutineScheduler::runListed(size_t begin, size_t end) {
  Listed* const list = listed_.data();
  Listed* const last = list + end;
  const uint64_t now = time_.frameCount;
  for (Listed* e = list + begin; e != last; ++e) {
    if (e->due > now && !admitListed(static_cast<size_t>(e - list))) [[unlikely]]
      continue;
    auto h = e->h;  // not const: the browser toolchain's resume() is not a const member
    resuming_ = e;
    h.resume();
    const uint32_t other =
        (static_cast<uint32_t>(tRequestedWait.kind) ^ static_cast<uint32_t>(WaitKind::NextFrame)) |
        stopsPending_;
    if (other == 0) [[likely]]
      continue;
    settleListed(static_cast<size_t>(e - list));
  }
  resuming_ = nullptr;
}

}  // namespace rf
