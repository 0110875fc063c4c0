/*
 * Collects raw input between frames and turns it into a stable picture once per frame. Buttons and
 * the pointer queue their state changes in Edges, while touches keep a fed position beside the
 * shown one. Mouse events go through the same paths: they move the pointer, hold bound buttons
 * through the shared holder counts and may drive a touch. beginFrame() then advances the queues,
 * drops finished touches and publishes the rest for the read methods.
 */
#include "platform/Input.h"

#include <algorithm>

namespace rf {

namespace {

// More changes than this between two frames come from a back end feeding key
// repeat or a broken device; extra taps beyond it are dropped in pairs, so the
// button still ends in the state that was fed.
constexpr int kMaxPendingChanges = 6;

Input& defaultInput() {
  static Input instance;
  return instance;
}

Input* installed = nullptr;
Input::UiHitTest uiHitTest = nullptr;

}  // namespace

void Input::Edges::change() {
  ++pending;
  // Dropping two keeps the parity, and with it the final state: 7 pending become 5, still an odd
  // number of flips.
  if (pending > kMaxPendingChanges) pending -= 2;
}

// Changes alternate, so `down` tells what the next one is. From up with 3 pending, this frame
// reports a press and a release and leaves 1; the next reports a press and stays down.
void Input::Edges::advance() {
  pressed = released = false;
  if (pending == 0) return;
  if (down) {
    // Released; a press that followed waits for the next frame, so the frame
    // never reads "pressed and released" for a button that ends up held.
    released = true;
    down = false;
    --pending;
    return;
  }
  pressed = true;
  down = true;
  --pending;
  if (pending > 0) {
    released = true;
    down = false;
    --pending;
  }
}

Input::Input() { buttons_.reserve(16); }

const Input::Button* Input::findButton(std::string_view name) const {
  for (const Button& b : buttons_)
    if (b.name == name) return &b;
  return nullptr;
}

// The reference points into buttons_, so adding another name may invalidate it.
Input::Button& Input::button(std::string_view name) { return buttons_[addButton(name)]; }

int Input::addButton(std::string_view name) {
  // Buttons are never removed, so an index stays good even when the vector reallocates;
  // mouseBound_ relies on that.
  if (const Button* b = findButton(name)) return static_cast<int>(b - buttons_.data());
  buttons_.push_back(Button{std::string(name), 0, {}});
  return static_cast<int>(buttons_.size()) - 1;
}

void Input::pressButton(std::string_view name) {
  Button& b = button(name);
  // Only the first holder flips the button; with two keys down, the second just raises the count
  // to 2.
  if (++b.holders == 1) b.edges.change();
}

void Input::releaseButton(std::string_view name) {
  Button& b = button(name);
  if (b.holders == 0) return;
  if (--b.holders == 0) b.edges.change();
}

void Input::releaseAll() {
  for (Button& b : buttons_) {
    if (b.holders > 0) {
      // With the count at 0, a late key-up is ignored by releaseButton() instead of queueing a
      // second change.
      b.holders = 0;
      b.edges.change();
    }
  }
  setPointerButton(false);
  mouseHeld_ = {};
  mouseTouch_ = false;
  for (int i = 0; i < touchRecords_; ++i) {
    TouchRecord& r = touches_[i];
    if (!r.endFed) {
      r.endFed = true;
      r.canceled = true;
    }
  }
}

void Input::setPointerButton(bool down) {
  // A repeated state must not queue a change, since Edges reads each one as a flip.
  if (down == pointerHeld_) return;
  pointerHeld_ = down;
  pointer_.change();
}

void Input::setPointerPosition(Vec2 screenPixels) { pointerFed_ = screenPixels; }

void Input::setUiHitTest(UiHitTest test) { uiHitTest = test; }

void Input::bindMouseButton(int mouseButton, std::string_view name) {
  if (mouseButton < 0 || mouseButton >= kMouseButtons) return;
  int index = addButton(name);
  std::vector<int>& bound = mouseBound_[mouseButton];
  if (std::find(bound.begin(), bound.end(), index) == bound.end()) bound.push_back(index);
}

void Input::pressMouse(int mouseButton, Vec2 p) {
  setPointerPosition(p);
  bool left = mouseButton == kLeftMouseButton;
  if (left) setPointerButton(true);
  if (mouseButton < 0 || mouseButton >= kMouseButtons || mouseHeld_[mouseButton]) return;
  // mouseHeld_ stays false here, and that is how releaseMouse() knows to do no more than update
  // the pointer.
  if (uiHitTest && uiHitTest(p)) return;  // a press on the UI belongs to the UI alone
  mouseHeld_[mouseButton] = true;
  for (int b : mouseBound_[mouseButton])
    if (++buttons_[b].holders == 1) buttons_[b].edges.change();
  // The half is an integer division: a width of 801 gives 400, so a press at x = 400.5 begins no
  // touch.
  if (left && !mouseTouch_ && p.x <= static_cast<float>(screenW_ / 2)) {
    mouseTouch_ = true;
    touchBegan(kMouseTouchId, p);
  }
}

void Input::releaseMouse(int mouseButton, Vec2 p) {
  setPointerPosition(p);
  bool left = mouseButton == kLeftMouseButton;
  if (left) setPointerButton(false);
  if (mouseButton < 0 || mouseButton >= kMouseButtons || !mouseHeld_[mouseButton]) return;
  mouseHeld_[mouseButton] = false;
  for (int b : mouseBound_[mouseButton])
    if (buttons_[b].holders > 0 && --buttons_[b].holders == 0) buttons_[b].edges.change();
  // Tested by the flag, not by position, so a drag that ends on the right half still ends its
  // touch.
  if (left && mouseTouch_) {
    mouseTouch_ = false;
    touchEnded(kMouseTouchId, p);
  }
}

void Input::moveMouse(Vec2 p) {
  setPointerPosition(p);
  if (mouseTouch_) touchMoved(kMouseTouchId, p);
}

// Ended records are skipped because one may still await its report while the same id already
// belongs to a new touch.
Input::TouchRecord* Input::findLiveTouch(int id) {
  for (int i = touchRecords_ - 1; i >= 0; --i)
    if (touches_[i].shown.id == id && !touches_[i].endFed) return &touches_[i];
  return nullptr;
}

void Input::touchBegan(int id, Vec2 screenPixels) {
  if (TouchRecord* old = findLiveTouch(id)) {
    old->endFed = true;
    old->canceled = true;
  }
  if (touchRecords_ == kMaxTouches) {
    // Touches reported as over last frame are no longer read (this runs
    // between frames); drop them now to make room.
    auto over = [](const TouchRecord& r) {
      // An ended touch not yet shown as over must stay, or the logic would never see its end.
      return r.visible && (r.shown.phase == TouchPhase::Ended || r.shown.phase == TouchPhase::Canceled);
    };
    auto end = std::remove_if(touches_.begin(), touches_.begin() + touchRecords_, over);
    touchRecords_ = static_cast<int>(end - touches_.begin());
    // Removal shifts the records, so the visible count has to be taken again for touch() to stay
    // in range.
    touchCount_ = static_cast<int>(
        std::count_if(touches_.begin(), end, [](const TouchRecord& r) { return r.visible; }));
    if (touchRecords_ == kMaxTouches) return;
  }
  TouchRecord& r = touches_[touchRecords_++];
  // The array element may hold an earlier touch's flags; a leftover endFed would hide the new
  // touch from findLiveTouch().
  r = TouchRecord{};
  r.shown = Touch{id, TouchPhase::Began, screenPixels, {}};
  r.latest = screenPixels;
}

void Input::touchMoved(int id, Vec2 screenPixels) {
  // Only `latest` moves; the shown position must keep its old value until beginFrame() takes the
  // difference.
  if (TouchRecord* r = findLiveTouch(id)) r->latest = screenPixels;
}

void Input::endTouch(int id, Vec2 position, bool canceled) {
  if (TouchRecord* r = findLiveTouch(id)) {
    r->latest = position;
    r->endFed = true;
    r->canceled = canceled;
  }
}

void Input::touchEnded(int id, Vec2 screenPixels) { endTouch(id, screenPixels, false); }

void Input::touchCanceled(int id, Vec2 screenPixels) { endTouch(id, screenPixels, true); }

void Input::setScreenSize(int width, int height) {
  screenW_ = width;
  screenH_ = height;
}

void Input::setKeyCapture(bool on) {
  capturing_ = on;
  pendingKey_.clear();
  if (!on) capturedKey_.clear();
}

void Input::captureKey(std::string_view keyName) {
  if (capturing_ && pendingKey_.empty()) pendingKey_.assign(keyName);
}

void Input::beginFrame() {
  // The swap also clears last frame's key when nothing was fed, as the pending string is then
  // empty. Afterwards pendingKey_ holds that old key and must be emptied.
  capturedKey_.swap(pendingKey_);
  pendingKey_.clear();
  for (Button& b : buttons_) b.edges.advance();
  pointer_.advance();
  pointerPosition_ = pointerFed_;

  // Touches reported as over last frame go; the order of the others is kept.
  int kept = 0;
  for (int i = 0; i < touchRecords_; ++i) {
    const TouchRecord& r = touches_[i];
    bool over = r.visible && (r.shown.phase == TouchPhase::Ended || r.shown.phase == TouchPhase::Canceled);
    if (!over) {
      // Copying down in place is fine because `kept` never passes i.
      if (kept != i) touches_[kept] = r;
      ++kept;
    }
  }
  touchRecords_ = kept;

  for (int i = 0; i < touchRecords_; ++i) {
    TouchRecord& r = touches_[i];
    Touch& t = r.shown;
    if (!r.visible) {
      // The first frame shows where the finger landed; movement fed since is
      // reported next frame, so a swipe inside one frame is not lost.
      r.visible = true;
      t.phase = TouchPhase::Began;
      t.deltaPosition = {};
      // Leaves `latest` and endFed untouched for the next frame. A touch fed at (10, 10), then
      // ended at (60, 10), shows Began at (10, 10), then Ended at (60, 10) with a delta of (50,
      // 0).
      continue;
    }
    // Must come before the position is overwritten, or the delta would be zero.
    t.deltaPosition = r.latest - t.position;
    t.position = r.latest;
    // The end outranks movement, so a touch that moved and ended is not reported as Moved.
    if (r.endFed)
      t.phase = r.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
    else
      t.phase = t.deltaPosition == Vec2{} ? TouchPhase::Stationary : TouchPhase::Moved;
  }
  touchCount_ = touchRecords_;
}

bool Input::isButtonDown(std::string_view name) const {
  const Button* b = findButton(name);
  return b && b->edges.down;
}

bool Input::isButtonPressed(std::string_view name) const {
  const Button* b = findButton(name);
  return b && b->edges.pressed;
}

bool Input::isButtonReleased(std::string_view name) const {
  const Button* b = findButton(name);
  return b && b->edges.released;
}

const Touch& Input::touch(int index) const {
  // Static, so the returned reference outlives the call.
  static const Touch none{-1, TouchPhase::Canceled, {}, {}};
  if (index < 0 || index >= touchCount_) return none;
  return touches_[index].shown;
}

Input& input() { return installed ? *installed : defaultInput(); }

void installInput(Input* instance) { installed = instance; }

}  // namespace rf
