#pragma once
// The input the game reads each frame: named buttons, the pointer, touches and
// the screen size, plus the camera's screen-to-world conversion.
//
// Two sides use an Input:
//   - a back end (the headless script player, the SDL back end) feeds it
//     between frames with pressButton(), pressMouse(), touchBegan() ...;
//   - the engine calls beginFrame() once at the start of every frame (step 1 of
//     the frame), which turns what was fed since the last frame into this
//     frame's state; the logic then reads that state for the rest of the frame.
// Everything fed becomes visible at the next beginFrame(), except the screen
// size, which takes effect at once (scenes are loaded and cameras fitted before
// the first frame runs). Reads never change the state, so every component sees
// the same input during a frame.
//
// Coordinates: screen pixels, origin at the lower left corner of the screen, y
// going up (the same direction as the world). Back ends whose windows count y
// downwards convert: y = screenHeight - windowY.
//
// Steady play allocates nothing: a button name is stored the first time it is
// fed or added (addButton), touches live in a fixed array of kMaxTouches.
// Everything runs on the logic thread; an Input is not thread-safe.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CameraView.h"
#include "platform/Math.h"

namespace rf {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One touch as seen this frame.
struct Touch {
  int id = 0;  // the back end's finger id, the same for the whole life of the touch
  TouchPhase phase = TouchPhase::Began;
  Vec2 position;       // screen pixels
  Vec2 deltaPosition;  // movement since the previous frame, screen pixels (0 in the Began frame)
};

class Input {
 public:
  static constexpr int kMaxTouches = 10;

  Input();

  // ---- Feeding: back ends, between frames only (never during a frame). ----

  // Several physical keys may drive one named button: the button is held while
  // at least one of them is held. A release without a matching press (a key
  // that went down before the window had focus) is ignored.
  void pressButton(std::string_view name);
  void releaseButton(std::string_view name);
  // Releases every held button, the pointer and the mouse and cancels every
  // touch; for a back end whose window lost focus, since the key-ups of that
  // time never come.
  void releaseAll();

  // The pointer as it is, with no rules: its button and its position.
  void setPointerButton(bool down);
  void setPointerPosition(Vec2 screenPixels);

  // The mouse, or a script's pointer: raw presses, releases and moves, to
  // which these rules apply (the same for the desktop and a script):
  //   - every event puts the pointer where it happened; the left button
  //     (kLeftMouseButton) is the pointer's button wherever it is pressed,
  //     so the UI sees it;
  //   - a press that lands on the UI (setUiHitTest) belongs to the UI alone:
  //     it neither holds the named buttons bound to that mouse button nor
  //     begins a touch, and its release does nothing more;
  //   - any other press holds the named buttons bound to the mouse button
  //     (bindMouseButton) until it is released, and a left press on the left
  //     half of the screen (x <= width / 2) is also touch kMouseTouchId until
  //     then, moving with the pointer, so swipes work with a mouse.
  // A press of a mouse button held already, and a release of one not held,
  // change nothing more than the pointer. Mouse buttons out of range
  // (0 .. kMouseButtons - 1) move the pointer only.
  static constexpr int kLeftMouseButton = 0;  // then right, middle and the two side buttons
  static constexpr int kMouseButtons = 5;
  static constexpr int kMouseTouchId = 0;
  void pressMouse(int mouseButton, Vec2 screenPixels);
  void releaseMouse(int mouseButton, Vec2 screenPixels);
  void moveMouse(Vec2 screenPixels);
  // The player's settings: a press of the mouse button holds the named
  // button too. Kept for the life of the Input; out of range is ignored.
  void bindMouseButton(int mouseButton, std::string_view name);

  // Whether a screen point is on the UI, for the mouse's rules. The UI model
  // sets its own hit test (Ui.h) for every Input; without one no point is.
  using UiHitTest = bool (*)(Vec2 screenPixels);
  static void setUiHitTest(UiHitTest test);

  // Touch events by the back end's finger id. A touch begun while kMaxTouches
  // are live is dropped, with its later events. Moves and ends of an unknown id
  // are ignored. A began id that is still live ends the old touch (Canceled).
  void touchBegan(int id, Vec2 screenPixels);
  void touchMoved(int id, Vec2 screenPixels);
  void touchEnded(int id, Vec2 screenPixels);
  void touchCanceled(int id, Vec2 screenPixels);

  // Takes effect immediately (see the top of this header).
  void setScreenSize(int width, int height);

  // A key press while a key is captured (see setKeyCapture): the back end
  // hands it here, by the key's name as the settings file writes it, instead
  // of pressing the buttons bound to it. The first one fed between two
  // frames counts; without a capture on, nothing happens.
  void captureKey(std::string_view keyName);

  // Stores a button name ahead of play, so that the first press of it does not
  // allocate; returns its index. Adding a known name returns the same index.
  int addButton(std::string_view name);

  // ---- The frame: the engine only, once at the start of each frame. ----

  // Makes this frame's state from what was fed since the last call.
  // Buttons and the pointer: a frame reports at most one press and one release
  // of each, and when it reports both, the press came first (a tap inside one
  // frame: pressed and released this frame, not held). Changes that do not fit
  // that shape are kept for the next frames, so that no tap is lost and the
  // order is kept: a held button released and pressed again inside one frame is
  // released this frame and pressed the next. (A flood of more than a few taps
  // between two frames loses the extra ones, never the final state.)
  // Touches: a touch reported Ended or Canceled last frame is removed; a touch
  // fed since is reported Began at the position where it began; the others are
  // Moved (they moved since the last frame) or Stationary; an ended touch is
  // reported Ended (or Canceled) at its last position for one frame. A touch
  // that began and ended inside one frame is Began in this frame and Ended in
  // the next, with the movement in its deltaPosition.
  void beginFrame();

  // ---- Reading: the logic, during a frame. ----
  // Names of buttons never fed nor added read as up.

  bool isButtonDown(std::string_view name) const;      // held
  bool isButtonPressed(std::string_view name) const;   // went down this frame
  bool isButtonReleased(std::string_view name) const;  // went up this frame

  bool isPointerDown() const { return pointer_.down; }
  bool isPointerPressed() const { return pointer_.pressed; }
  bool isPointerReleased() const { return pointer_.released; }
  Vec2 pointerPosition() const { return pointerPosition_; }

  // Touches of this frame in the order they began; index 0..touchCount()-1
  // (another index gives a Canceled touch with id -1, which no logic acts on).
  // A reference is valid until the next beginFrame() or touch feeding.
  int touchCount() const { return touchCount_; }
  const Touch& touch(int index) const;

  // Key capture, for a settings screen that asks the player for a key: while
  // it is on, key presses drive no button (their releases still let go of
  // what was held before) and the key pressed since the last frame is
  // capturedKey() for one frame (empty in the other frames). The logic turns
  // it on and off during a frame; turning it either way drops a key fed and
  // not yet reported. Mouse, touch and gamepad input go on as usual.
  void setKeyCapture(bool on);
  bool isCapturingKey() const { return capturing_; }
  const std::string& capturedKey() const { return capturedKey_; }

  int screenWidth() const { return screenW_; }
  int screenHeight() const { return screenH_; }

 private:
  // Edges of a button or the pointer. `pending` counts the changes fed and not
  // yet reported; changes alternate, so the count and `down` say what they are.
  struct Edges {
    bool down = false, pressed = false, released = false;
    int pending = 0;
    void change();
    void advance();
  };
  struct Button {
    std::string name;
    int holders = 0;  // physical keys holding it now
    Edges edges;
  };
  struct TouchRecord {
    Touch shown;           // what the logic sees this frame
    Vec2 latest;           // last position fed
    bool visible = false;  // has been reported at least once
    bool endFed = false;   // ended or canceled since it was last reported
    bool canceled = false;
  };

  const Button* findButton(std::string_view name) const;
  Button& button(std::string_view name);
  TouchRecord* findLiveTouch(int id);
  void endTouch(int id, Vec2 position, bool canceled);

  std::vector<Button> buttons_;
  std::array<std::vector<int>, kMouseButtons> mouseBound_;  // indices into buttons_
  std::array<bool, kMouseButtons> mouseHeld_{};             // pressed, and not on the UI
  bool mouseTouch_ = false;                                 // touch kMouseTouchId is the mouse's
  Edges pointer_;
  bool pointerHeld_ = false;  // as fed
  Vec2 pointerFed_, pointerPosition_;
  std::array<TouchRecord, kMaxTouches> touches_{};
  int touchRecords_ = 0;  // records in use, in the order they began; visible ones first
  int touchCount_ = 0;    // visible records
  int screenW_ = 0, screenH_ = 0;
  bool capturing_ = false;
  std::string pendingKey_, capturedKey_;
};

// The process-wide input the logic reads. The engine owns the instance and
// installs it before the first frame; installInput(nullptr) restores the
// built-in default instance. The installed object must outlive its
// installation. Not to be switched during a frame.
Input& input();
void installInput(Input* instance);

}  // namespace rf
