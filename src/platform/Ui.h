#pragma once
// The UI model: a screen-space canvas of rectangles with text labels, images,
// bars, a slider and buttons that call registered operations.
//
// Layout. A UiRect places its object's rectangle inside its parent rectangle:
// the rectangle of the nearest object above it that has a UiRect, or, at the
// top, the canvas (UiCanvas in Drawing.h: the main camera's viewport on the
// screen, measured in reference pixels of a 1920 × 1080 layout scaled to fit).
// The UI elements on the object (UiImage, Bar, Slider, Text, Button) use that
// rectangle; an element on an object without a UiRect uses the nearest one
// above it. Layout is recomputed in every drawing step; there is nothing to
// refresh by hand.
//
// Order. UI is painted after the world, in the order of the summed
// sortingOrder of the UiRects from the top down to the element, then in order
// of creation (so a scene file's later objects and children paint over earlier
// ones and their parents). The pointer hits what is painted on top.
//
// Elements without a UiRect anywhere above them are placed in the world
// instead (a label that pops up over a monster): their rectangle is 1 × 1 world
// units around the object's position times its lossy scale, a font size of
// 100 is one world unit tall, and they paint with sorting order
// kWorldUiSortingOrder among the world's pictures, so over the usual scenery.
//
// Buttons. The UiSystem, in the frame's UI input (step 5, after animation:
// SystemOrder::UiInput; also while the time scale is 0, so a paused game
// can be resumed), reads Input and
// presses buttons: a pointer press or a touch that begins over a button
// presses it, the release of that pointer or the end of that touch releases it,
// wherever it happens; the keyboard button named in "key" presses and releases
// it too. A button under the pointer is the top-most UI element that catches
// the pointer (images, sliders and buttons do; texts do not unless asked)
// resolved to the nearest active, enabled Button at or above its object; an
// image over a button that belongs to another object covers it. Hit testing
// uses the rectangles of the last drawing step: what the player saw.
// A button is pressed while at least one of these holds it; "onPress" is
// called when the first one takes it, "onRelease" when the last one lets go.
// A button that is not interactable cannot be pressed (it still covers what is
// below); one that is switched off while pressed forgets the press without
// calling onRelease.
//
// Focus. The keyboard and the gamepad reach the buttons that have no key of
// their own: the Input buttons "MenuUp", "MenuDown", "MenuLeft" and
// "MenuRight" (kFocusUp ...) move the focus to the nearest such button in that
// direction, within about 60 degrees of it (the first press, with nothing focused,
// picks the top-left one),
// and "Submit" presses the focused button until it is released. Only buttons
// that can be pressed, are "focusable" and are the top-most element at their
// own centre take the focus, so the buttons under an open panel do not. In a
// frame where the focus moved or Submit pressed the focused button, buttons
// are not pressed by their keys: one physical key may drive both (the Up
// arrow is also "Jump", pad A also "Jump"), and the player meant the focus.
// A focused button looks hovered. The focus is dropped at a scene change.

#include <array>
#include <string>
#include <string_view>

#include "platform/Drawing.h"
#include "platform/Ref.h"
#include "platform/TypeInfo.h"

namespace rf {

template <class T>
class TypeBuilder;
class Button;

constexpr int kWorldUiSortingOrder = 1000;
// World units per UI font point, for elements placed in the world.
constexpr float kWorldUnitsPerPoint = 0.01f;

// A call of a registered operation, in data files written as
//   {"target": "GuiController", "call": "ControlarGUI.LoadAddOnClick", "arg": 1}
// "target" is an object path of the same file (or {"template": name});
// "call" is "Type.operation" of a registered component type; "arg" is given
// exactly when the operation takes an argument (int, float, bool or string;
// a string is also accepted in the argument's text form, "2"). All of it is
// checked when the file loads: a missing object, a target without that
// component, an unknown operation and a missing or wrong argument are errors.
struct UiCall {
  Ref<GameObject> target;
  const TypeDesc* type = nullptr;
  const OpDesc* operation = nullptr;
  OpArg arg;

  bool empty() const { return operation == nullptr; }
  // Sets the call in code ("Type.operation"). On a bad call returns false,
  // leaves this call empty and says why in *error.
  bool set(GameObject& target, std::string_view call, OpArg arg = {}, std::string* error = nullptr);
  // Calls the operation on the target's component of the type, even if it
  // is switched off. False, and nothing happens, when the call is empty or
  // the target or its component is gone.
  bool invoke() const;
};

// A rectangle of the canvas.
// Scene data (sizes in reference pixels):
//   "anchorMin", "anchorMax": fractions of the parent rectangle (default both
//       0.5, 0.5: a point at its centre; (0, 0) and (1, 1) stretch over it);
//   "size": added to the span between the anchors (so with equal anchors it
//       is the size; with stretched anchors 0, 0 fills them), default 100 × 100;
//   "position": from the anchors' reference point to the pivot; the object's
//       local position is added to it, so animations of local position move UI;
//   "pivot": the point of the rectangle that is placed, and the centre of its
//       scaling, in fractions of its size (default the centre);
//   "sortingOrder": added to the parents' (default 0).
// The object's local scale (x, y) scales the rectangle, its children
// included, about the pivot: a bar whose horizontal scale is halved is half as
// long. Rotation is not applied to UI.
class UiRect : public Component {
 public:
  static void describe(TypeBuilder<UiRect>& d);

  Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
  Vec2 position;
  Vec2 size{100, 100};
  Vec2 pivot{0.5f, 0.5f};
  int sortingOrder = 0;

  // What the layout gives this rectangle on a canvas.
  struct Layout {
    Rect canvasRect;                        // as painted, in reference pixels of the canvas
    Rect screenRect;                        // as painted, in screen pixels
    bool mirrorX = false, mirrorY = false;  // a negative scale turned it over
    Vec2 scale{1, 1};                       // the scales of this object and its UiRect parents multiplied
    int sortingOrder = 0;
  };
  // On the given canvas. Within one drawing step (stamp = the DrawSystem's
  // buildStamp()) results are kept, so parents are laid out once; stamp 0
  // computes afresh.
  const Layout& layout(const UiCanvas& canvas, uint64_t stamp = 0) const;
  // On the canvas of the current World now (main camera and screen size).
  Rect screenRect() const;

  // The nearest UiRect above this object, or null at the top. Kept while
  // GameObject::structureStamp() stays the same.
  UiRect* parentRect() const;

 private:
  mutable UiRect* parent_ = nullptr;
  mutable uint64_t parentStamp_ = 0;
  // Kept with layout_ for the children: the map from this rectangle's own
  // space (where children lay out) to the canvas, and its rectangle before
  // scaling, in that space.
  mutable Vec2 contentScale_{1, 1}, contentOffset_{0, 0};
  mutable Rect local_;
  mutable Layout layout_;
  mutable uint64_t stamp_ = 0;
};

// The canvas of the current World now: the main camera's viewport on the
// current screen (the whole screen without a camera).
UiCanvas currentCanvas();

// What the UI elements share: where their object's rectangle is.
class UiElement : public Drawable {
 public:
  // Where the element is painted this build.
  struct Placement {
    DrawLayer layer = DrawLayer::Ui;
    Rect rect;    // screen pixels, or world units in the world
    Vec2 origin;  // world elements rotate about the object's position
    float rotation = 0;
    bool mirrorX = false, mirrorY = false;
    float pointSize = 1;  // pixels (or world units) per font point
    int sortingOrder = 0;
  };

 protected:
  Placement place(DrawSystem& out);
  // This object's UiRect, else the nearest one above it, or null. Its own
  // is kept for good (components never leave an object); the one above
  // while GameObject::structureStamp() stays the same.
  UiRect* ownRect();
  // A button on this object (for the look of its image), or null.
  Button* ownButton();
  // What emit records when the DrawSystem builds no items: the hit target
  // it would have added beside its items (none for an element in the world).
  void addHitTargetOnly(DrawSystem& out);

 private:
  UiRect* rect_ = nullptr;
  UiRect* above_ = nullptr;
  uint64_t aboveStamp_ = 0;
  Button* button_ = nullptr;
  bool lookedForButton_ = false;
};

// A picture or a plain coloured rectangle of the UI. Registered for scene
// files as "Image" (rf::Image is the art pipeline's pixel image, Art.h).
// Scene data: "picture" (none: a plain rectangle), "color" (tint, default
// white), "visible", "raycastTarget" (catches the pointer, default true).
class UiImage : public UiElement, public AnimatedVisual {
 public:
  static void describe(TypeBuilder<UiImage>& d);

  PictureName picture;
  Color color;
  bool visible = true;
  bool raycastTarget = true;

  void setPicture(std::string_view name) { picture.value.assign(name); }
  void setTint(Color c) { color = c; }
  void setVisible(bool v) { visible = v; }

  void setAnimatedTint(Color c) override { color = c; }
  void setAnimatedVisible(bool v) override { visible = v; }
  void emit(DrawSystem& out) override;

 private:
  PictureIdCache pictureId_;
};

// A bar: an image whose horizontal scale shows a value. The logic sets the
// object's local scale x (current ÷ maximum × the full scale); put the
// UiRect's pivot on the left edge (0, 0.5) so that it shrinks towards the
// left. fullScale() is the horizontal scale the bar had at creation.
class Bar : public UiImage {
 public:
  static void describe(TypeBuilder<Bar>& d);

  float fullScale() const { return fullScale_; }
  // Local scale x = current ÷ maximum × fullScale(), the other axes kept;
  // nothing when maximum is 0.
  void setValue(float current, float maximum);

  void onCreate() override;

 private:
  float fullScale_ = 1;
};

// A bar that shows a value between a minimum and a maximum (the loading
// screen's progress). It paints a background over its rectangle and a fill
// over the left part, (value − min) ÷ (max − min) of the width. Display only:
// it does not follow the pointer.
// Scene data: "minValue" (0), "maxValue" (100), "value" (0, kept between the
// two), "backgroundPicture", "backgroundColor" (dark grey), "fillPicture",
// "fillColor" (white), "visible", "raycastTarget" (default true).
class Slider : public UiElement {
 public:
  static void describe(TypeBuilder<Slider>& d);

  float minValue = 0;
  float maxValue = 100;
  PictureName backgroundPicture;
  Color backgroundColor{0.2f, 0.2f, 0.2f, 1};
  PictureName fillPicture;
  Color fillColor;
  bool visible = true;
  bool raycastTarget = true;

  float value() const;  // between minValue and maxValue
  void setValue(float v) { value_ = v; }
  // value() as a fraction of the range, 0..1; 0 when the range is empty.
  float normalizedValue() const;

  void emit(DrawSystem& out) override;

 private:
  float value_ = 0;
  PictureIdCache backgroundId_, fillId_;
};

// A line of text.
// Scene data: "text", "fontSize" (height of a line in reference pixels,
// default 36), "color" (white), "alignment" ("left", "center" or "right",
// within the rectangle; vertically centred), "visible", "raycastTarget"
// (default false: a label does not cover the button it sits on),
// "outlineColor" (default a dark, mostly opaque grey-black) and
// "outlineWidth" (in font points, so it scales with the text; default
// kDefaultOutline, 0 for none, at most 20): every label keeps readable over
// white clouds and green hills alike. The outline is the back end's to paint;
// headless it is two numbers on the draw item.
class Text : public UiElement, public AnimatedVisual {
 public:
  static void describe(TypeBuilder<Text>& d);

  std::string text;
  float fontSize = 36;
  Color color;
  TextAlign alignment = TextAlign::Left;
  bool visible = true;
  bool raycastTarget = false;
  static constexpr float kDefaultOutline = 3;
  Color outlineColor{0.05f, 0.04f, 0.1f, 0.85f};
  float outlineWidth = kDefaultOutline;

  void setText(std::string_view t) { text.assign(t); }
  void setTint(Color c) { color = c; }
  void setVisible(bool v) { visible = v; }

  void setAnimatedTint(Color c) override { color = c; }
  void setAnimatedVisible(bool v) override { visible = v; }
  void emit(DrawSystem& out) override;
};

// A button. The pointer hits its UiRect (its object's, or the nearest above;
// without any it is neither hit nor pressed by its key, only by script); it usually
// carries a UiImage for its looks and a Text child.
// Scene data: "onPress", "onRelease" (UiCall, optional), "key" (name of an
// Input button that presses it, optional), "interactable" (default true),
// "focusable" (takes the focus when it has no key, default true), "click"
// (default true: every press, by pointer, touch, key, focus or script, plays
// the clip kClickClip once as an effect; off for buttons pressed over and
// over in play, such as fire).
class Button : public UiElement {
 public:
  static void describe(TypeBuilder<Button>& d);

  UiCall onPress;
  UiCall onRelease;
  std::string key;
  bool interactable = true;
  bool focusable = true;
  bool clickSound = true;
  static constexpr std::string_view kClickClip = "click";

  bool isPressed() const { return pressedBy_ != 0; }
  // The pointer is over it (it is the button under the pointer).
  bool isHovered() const { return hovered_; }
  // It has the keyboard and gamepad focus.
  bool isFocused() const { return focused_; }
  UiLook look() const;

  // For scripts: the calls of a press and a release, at once. False, and
  // nothing happens, when the button is switched off or not interactable.
  bool click();
  // For scripts that hold a button: press() counts as one more holder (refused
  // as click() is), release() lets that holder go.
  bool press();
  void release();

  void onDeactivate() override;
  void emit(DrawSystem& out) override;

 private:
  friend class UiSystem;
  static constexpr uint32_t kPointer = 1u << 0, kKey = 1u << 1, kScript = 1u << 2, kFocus = 1u << 3,
                            kFirstTouch = 1u << 4;
  // A holder takes or lets go; the calls happen on the first take and the
  // last let-go.
  void take(uint32_t holder);
  void letGo(uint32_t holder);
  bool canPress() const { return interactable && isActiveAndEnabled(); }
  void playClick() const;

  uint32_t pressedBy_ = 0;
  bool hovered_ = false;
  bool focused_ = false;
};

// The Input buttons that move the focus and press the focused button.
inline constexpr std::string_view kFocusUp = "MenuUp", kFocusDown = "MenuDown", kFocusLeft = "MenuLeft",
                                  kFocusRight = "MenuRight", kSubmit = "Submit";

// Hit tests for the logic, on the current World, with the rectangles of the
// last drawing step. isOverButton is also every Input's UI hit test: a mouse
// press (or a script's `pointer down`) on a button presses only the button.
class Ui {
 public:
  // The button under a screen point (pixels, y up), interactable or not;
  // null if the top-most element there is no button's.
  static Button* buttonAt(Vec2 screen);
  static bool isOverButton(Vec2 screen) { return buttonAt(screen) != nullptr; }
  // The pointer is over a button: gameplay input ignores such presses and
  // touches.
  static bool pointerOverButton();
};

// Presses buttons from Input, in step 5 after animation (SystemOrder::UiInput).
// One per World.
class UiSystem : public System {
 public:
  explicit UiSystem(World& world) : world_(world) {}
  void lateFrame(float dt) override;
  void sceneChanged() override;

 private:
  struct TouchPress {
    int id = 0;
    bool used = false;
    Ref<Button> button;
  };
  // Moves the focus on this frame's direction presses; true when it moved.
  bool moveFocus(const DrawSystem& ds, const Input& in);
  bool canFocus(const DrawSystem& ds, const Button& b) const;
  void setFocus(Button* b);

  World& world_;
  DrawSystem* draw_ = nullptr;
  Ref<Button> hovered_;
  Ref<Button> pointerButton_;
  Ref<Button> focused_;
  Ref<Button> submitted_;  // the button Submit holds
  std::array<TouchPress, Input::kMaxTouches> touches_{};
};

}  // namespace rf
