/*
 * Lays out UI rectangles, turns UI elements into draw items and hit targets, and carries input to
 * buttons. UiRect::layout works down from the canvas through the parent rectangles;
 * UiElement::place turns the result, or the plain transform where there is no rectangle, into a
 * placement that the emit methods hand to the DrawSystem. UiSystem::lateFrame then reads the hit
 * targets back to find the buttons under pointer, touch, focus and keys, so a button that emitted
 * no target gets none of that input. A Button counts its holders as bits and runs its UiCalls when
 * the first arrives and the last leaves.
 */
#include "platform/Ui.h"

#include <algorithm>
#include <cmath>

#include "platform/Describe.h"
#include "platform/Sound.h"

namespace rf {

// ---------------------------------------------------------------- calls

namespace {

// Splits at the first dot: "Button.click" gives the type "Button" and the operation "click", while
// ".click" and "Button." are refused. The operation may come from a base of the named type.
bool resolveCall(std::string_view call, const TypeDesc*& type, const OpDesc*& op, std::string& error) {
  size_t dot = call.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == call.size()) {
    error = "expected \"Type.operation\", got \"" + std::string(call) + "\"";
    return false;
  }
  std::string_view typeName = call.substr(0, dot), opName = call.substr(dot + 1);
  type = TypeRegistry::instance().find(typeName);
  if (!type) {
    error = "no component type '" + std::string(typeName) + "'";
    return false;
  }
  op = type->op(opName);
  if (!op) {
    error = type->name + " has no operation '" + std::string(opName) + "'";
    return false;
  }
  return true;
}

// Makes `arg` the kind the operation takes; false if it cannot be.
bool fitArg(ArgKind kind, OpArg& arg, std::string& error) {
  bool given = !std::holds_alternative<std::monostate>(arg);
  if (kind == ArgKind::None) {
    if (given) error = "the operation takes no argument";
    return !given;
  }
  // Stricter than argFits, which lets a missing argument through: a stored call must bring the
  // argument its operation takes.
  if (!given) {
    error = std::string("the operation needs ") + argKindName(kind);
    return false;
  }
  // Text is parsed for the other kinds, so "5" becomes the int 5 for an Int operation. Text that
  // does not parse stays a string and is refused by the switch below.
  if (auto* s = std::get_if<std::string>(&arg); s && kind != ArgKind::String) {
    OpArg parsed;
    if (parseOpArg(kind, *s, parsed)) {
      arg = std::move(parsed);
      return true;
    }
  }
  bool ok = false;
  switch (kind) {
    case ArgKind::Int:
      ok = std::holds_alternative<int>(arg);
      break;
    case ArgKind::Float:
      // An int widens to a float here, but a float given to an Int operation is refused, even a
      // whole one such as 2.0.
      if (auto* i = std::get_if<int>(&arg)) arg = static_cast<float>(*i);
      ok = std::holds_alternative<float>(arg);
      break;
    case ArgKind::String:
      ok = std::holds_alternative<std::string>(arg);
      break;
    case ArgKind::Bool:
      ok = std::holds_alternative<bool>(arg);
      break;
    case ArgKind::None:
      break;
  }
  if (!ok) error = std::string("the operation takes ") + argKindName(kind);
  return ok;
}

// Writes to c only after every check has passed, so a failure leaves the call as it was.
bool fillCall(UiCall& c, GameObject& target, std::string_view call, OpArg arg, std::string& error) {
  const TypeDesc* type = nullptr;
  const OpDesc* op = nullptr;
  if (!resolveCall(call, type, op, error) || !fitArg(op->arg, arg, error)) return false;
  if (!target.getComponent(*type)) {
    error = "object '" + target.path() + "' has no " + type->name;
    return false;
  }
  c.target = &target;
  c.type = type;
  c.operation = op;
  c.arg = std::move(arg);
  return true;
}

}  // namespace

// The call is cleared first, so after a failed set it is empty and invoke returns false, rather
// than still running the earlier operation.
bool UiCall::set(GameObject& t, std::string_view call, OpArg a, std::string* error) {
  std::string e;
  *this = UiCall{};
  if (fillCall(*this, t, call, std::move(a), e)) return true;
  if (error) *error = e;
  return false;
}

// The component is looked up at each call instead of being kept, so a target or component gone
// since set gives false and nothing runs.
bool UiCall::invoke() const {
  if (!operation) return false;
  GameObject* o = target.get();
  if (!o) return false;
  Component* c = o->getComponent(*type);
  if (!c) return false;
  operation->call(*c, arg);
  return true;
}

// {"target": path, "call": "Type.operation", "arg": value} in data files.
template <>
struct FieldCodec<UiCall> {
  static std::string name() { return "call"; }
  static void load(UiCall& v, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_null()) {
      v = UiCall{};
      return;
    }
    if (!j.is_object())
      return ctx.error(std::string("expected {\"target\": path, \"call\": \"Type.operation\"}, got ") +
                       j.type_name());
    // A misspelt key is reported instead of ignored; otherwise "args" would quietly leave the call
    // without its argument.
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != "target" && it.key() != "call" && it.key() != "arg")
        return ctx.error("unknown key '" + it.key() + "' in a call (target, call, arg)");
    auto t = j.find("target"), c = j.find("call");
    if (t == j.end() || c == j.end() || !c->is_string())
      return ctx.error("a call needs \"target\" (an object path) and \"call\" (\"Type.operation\")");
    GameObject* target = loadObjectRef(*t, ctx);
    if (!target) return;
    OpArg arg;
    if (auto a = j.find("arg"); a != j.end()) {
      // Integers are tested before numbers in general because is_number holds for both: 3 is kept
      // as an int and 3.5 as a float. fitArg later widens the int where the operation takes a
      // float.
      if (a->is_boolean())
        arg = a->get<bool>();
      else if (a->is_number_integer())
        arg = a->get<int>();
      else if (a->is_number())
        arg = a->get<float>();
      else if (a->is_string())
        arg = a->get<std::string>();
      else
        return ctx.error(std::string("a call's \"arg\" is a number, a bool or a string, got ") +
                         a->type_name());
    }
    std::string error;
    if (!fillCall(v, *target, c->get<std::string>(), std::move(arg), error)) ctx.error(error);
  }
  static void copy(UiCall& to, const UiCall& from, const CopyContext& cc) {
    to = from;
    // The plain copy above still points at the template's object; mapping it makes a copied button
    // call into its own copy. A target already gone becomes null.
    to.target = from.target.get() ? cc.map(from.target.get()) : nullptr;
  }
};

// ---------------------------------------------------------------- layout

RF_COMPONENT(UiRect)

void UiRect::describe(TypeBuilder<UiRect>& d) {
  d.field("anchorMin", &UiRect::anchorMin);
  d.field("anchorMax", &UiRect::anchorMax);
  d.field("position", &UiRect::position);
  d.field("size", &UiRect::size);
  d.field("pivot", &UiRect::pivot);
  d.field("sortingOrder", &UiRect::sortingOrder);
}

namespace {
// Starts at the parent, so the object's own rectangle is not considered, and objects without a
// UiRect in between are passed over.
UiRect* nearestRectAbove(const GameObject& o) {
  for (GameObject* p = o.parent(); p; p = p->parent())
    if (UiRect* r = p->getComponent<UiRect>()) return r;
  return nullptr;
}
}  // namespace

// The answer, null included, is kept until the structure stamp changes, which spares the climb on
// each layout.
UiRect* UiRect::parentRect() const {
  if (const uint64_t s = GameObject::structureStamp(); s != parentStamp_) {
    parent_ = nearestRectAbove(gameObject());
    parentStamp_ = s;
  }
  return parent_;
}

// A non-zero stamp names one build: the second request with it returns the kept result. Stamp 0
// always computes afresh, parents included. The returned reference is to a member that the next
// computation overwrites.
const UiRect::Layout& UiRect::layout(const UiCanvas& canvas, uint64_t stamp) const {
  if (stamp != 0 && stamp == stamp_) return layout_;
  // The parent rectangle in the parent's own space, and that space's map to
  // the canvas: q -> q * ps + po.
  Rect p;
  Vec2 ps{1, 1}, po{0, 0};
  int order = 0;
  if (const UiRect* parent = parentRect()) {
    // This call has to come before the three reads below: it is what brings the parent's local_,
    // contentScale_ and contentOffset_ up to date for this stamp.
    order = parent->layout(canvas, stamp).sortingOrder;
    p = parent->local_;
    ps = parent->contentScale_;
    po = parent->contentOffset_;
  } else {
    Vec2 cs = canvas.size();
    p = {0, 0, cs.x, cs.y};
  }
  Vec2 a0{p.x + anchorMin.x * p.w, p.y + anchorMin.y * p.h};
  Vec2 a1{p.x + anchorMax.x * p.w, p.y + anchorMax.y * p.h};
  Vec2 span = a1 - a0;
  // The size adds to the span between the anchors. With both anchors at one point it is the size
  // itself; with anchors 0 and 1 across a parent 800 wide, a size of -20 gives 780.
  Vec2 sz = span + size;
  Vec3 lp = transform().localPosition();
  // The pivot point lies at the pivot's share of the anchor span, moved by both the position field
  // and the transform's local position. With anchors at 0.5 on 800 by 600 and no offsets it is
  // (400, 300); a size of 200 by 100 and a pivot of 0.5 then give a local_ starting at (300, 250).
  Vec2 pivotAt{a0.x + span.x * pivot.x + position.x + lp.x, a0.y + span.y * pivot.y + position.y + lp.y};
  local_ = {pivotAt.x - sz.x * pivot.x, pivotAt.y - sz.y * pivot.y, sz.x, sz.y};

  // This rectangle scales about its pivot: its own space maps into the
  // parent's as q -> pivotAt + (q - pivotAt) * s.
  Vec3 ls = transform().localScale();
  Vec2 s{ls.x, ls.y};
  contentScale_ = {ps.x * s.x, ps.y * s.y};
  // Expands the map above and puts the parent's map after it. With pivotAt.x 400, a scale of 2 and
  // an unscaled parent, the offset is 400 * (1 - 2) = -400, so edges 300 and 500 land on 200 and
  // 600: twice as wide about the same 400.
  contentOffset_ = {ps.x * pivotAt.x * (1 - s.x) + po.x, ps.y * pivotAt.y * (1 - s.y) + po.y};

  Vec2 c0{local_.x * contentScale_.x + contentOffset_.x, local_.y * contentScale_.y + contentOffset_.y};
  Vec2 c1{(local_.x + local_.w) * contentScale_.x + contentOffset_.x,
          (local_.y + local_.h) * contentScale_.y + contentOffset_.y};
  Layout& l = layout_;
  // A negative scale swaps the corners, so the smaller coordinate and the absolute extent keep the
  // rectangle positive; the turn itself survives only in mirrorX and mirrorY.
  l.canvasRect = {std::min(c0.x, c1.x), std::min(c0.y, c1.y), std::fabs(c1.x - c0.x), std::fabs(c1.y - c0.y)};
  Vec2 at = canvas.toScreen({l.canvasRect.x, l.canvasRect.y});
  l.screenRect = {at.x, at.y, l.canvasRect.w * canvas.scale, l.canvasRect.h * canvas.scale};
  l.mirrorX = contentScale_.x < 0;
  l.mirrorY = contentScale_.y < 0;
  l.scale = contentScale_;
  // Orders add up down the tree: a child with 2 under a parent whose total is 10 sorts at 12, so
  // raising a panel raises everything in it.
  l.sortingOrder = order + sortingOrder;
  stamp_ = stamp;
  return l;
}

UiCanvas currentCanvas() {
  if (Camera* cam = Camera::main()) return UiCanvas::fit(cam->pixelRect());
  ScreenSize s = ScreenSize::current();
  return UiCanvas::fit({0, 0, static_cast<float>(s.width), static_cast<float>(s.height)});
}

Rect UiRect::screenRect() const { return layout(currentCanvas()).screenRect; }

// ---------------------------------------------------------------- elements

UiRect* UiElement::ownRect() {
  // The object's own rectangle, once found, is kept for good. One borrowed from above is searched
  // for again after a structure change, as the element may have moved or gained its own. Null
  // means the element is placed in the world.
  if (rect_) return rect_;
  if (const uint64_t s = GameObject::structureStamp(); s != aboveStamp_) {
    rect_ = gameObject().getComponent<UiRect>();
    if (rect_) return rect_;
    above_ = nearestRectAbove(gameObject());
    aboveStamp_ = s;
  }
  return above_;
}

Button* UiElement::ownButton() {
  if (!lookedForButton_) {
    // The answer is kept even when it is null, so the Button has to be on the object before the
    // first call.
    lookedForButton_ = true;
    button_ = gameObject().getComponent<Button>();
  }
  return button_;
}

// With a rectangle the element goes to the Ui layer in screen units. Without one it goes to the
// World layer, centred on the transform's position, with the absolute scale as its width and
// height and the sign of the scale as mirroring.
UiElement::Placement UiElement::place(DrawSystem& out) {
  Placement p;
  if (UiRect* r = ownRect()) {
    const UiRect::Layout& l = r->layout(out.canvas(), out.buildStamp());
    p.layer = DrawLayer::Ui;
    p.rect = l.screenRect;
    p.origin = {p.rect.x + p.rect.w / 2, p.rect.y + p.rect.h / 2};
    p.mirrorX = l.mirrorX;
    p.mirrorY = l.mirrorY;
    p.pointSize = out.canvas().scale * std::fabs(l.scale.y);
    p.sortingOrder = l.sortingOrder;
    return p;
  }
  Vec3 pos = transform().position();
  Vec3 s = transform().lossyScale();
  float w = std::fabs(s.x), h = std::fabs(s.y);
  p.layer = DrawLayer::World;
  p.rect = {pos.x - w / 2, pos.y - h / 2, w, h};
  p.origin = pos.xy();
  p.rotation = transform().rotation();
  p.mirrorX = s.x < 0;
  p.mirrorY = s.y < 0;
  p.pointSize = kWorldUnitsPerPoint * h;
  p.sortingOrder = kWorldUiSortingOrder;
  return p;
}

namespace {
// Layer and sorting order are left out because they are passed to DrawSystem::add; pointSize
// matters only to Text.
void fillPlacement(DrawItem& it, const UiElement::Placement& p) {
  it.rect = p.rect;
  it.origin = p.origin;
  it.rotation = p.rotation;
  it.flipX = p.mirrorX;
  it.flipY = p.mirrorY;
}
}  // namespace

// Scene files call it "Image"; the C++ name leaves rf::Image to the art
// pipeline's pixel images (Art.h).
static const bool rf_registered_UiImage = ::rf::registerComponent<UiImage>("Image");

void UiImage::describe(TypeBuilder<UiImage>& d) {
  d.field("picture", &UiImage::picture);
  d.field("color", &UiImage::color);
  d.field("visible", &UiImage::visible);
  d.field("raycastTarget", &UiImage::raycastTarget);
}

// Used by builds that make no draw items, so that the UI still answers input. The button handle
// stays empty: buttonAtIn starts from the object instead.
void UiElement::addHitTargetOnly(DrawSystem& out) {
  Placement p = place(out);
  if (p.layer == DrawLayer::Ui)
    out.addHitTarget({gameObject().handleId(), {}, p.rect}, p.sortingOrder, drawSequence());
}

void UiImage::emit(DrawSystem& out) {
  // An invisible image adds no hit target either, so it does not block the buttons beneath it,
  // whatever raycastTarget says.
  if (!visible) return;
  if (!out.buildsItems()) {
    if (raycastTarget) addHitTargetOnly(out);
    return;
  }
  Placement p = place(out);
  DrawItem& it = out.add(p.layer, DrawKind::Image, p.sortingOrder, drawSequence());
  fillPlacement(it, p);
  it.picture = pictureId_.get(picture);
  it.tint = color;
  if (Button* b = ownButton()) it.look = b->look();
  if (raycastTarget && p.layer == DrawLayer::Ui)
    out.addHitTarget({gameObject().handleId(), {}, p.rect}, p.sortingOrder, drawSequence());
}

RF_COMPONENT(Bar)

void Bar::describe(TypeBuilder<Bar>& d) { d.base<UiImage>(); }

// The x scale the object starts with stands for a full bar; setValue measures against it, not
// against 1.
void Bar::onCreate() { fullScale_ = transform().localScale().x; }

void Bar::setValue(float current, float maximum) {
  if (maximum == 0) return;
  Vec3 s = transform().localScale();
  // With a full scale of 2, 30 of 120 gives 0.5. The ratio is not clamped, so a current above the
  // maximum stretches the bar past full; a maximum of 0 leaves it as it was.
  s.x = current / maximum * fullScale_;
  transform().setLocalScale(s);
}

RF_COMPONENT(Slider)

void Slider::describe(TypeBuilder<Slider>& d) {
  d.field("minValue", &Slider::minValue);
  d.field("maxValue", &Slider::maxValue);
  d.field("value", &Slider::value_);
  d.field("backgroundPicture", &Slider::backgroundPicture);
  d.field("backgroundColor", &Slider::backgroundColor);
  d.field("fillPicture", &Slider::fillPicture);
  d.field("fillColor", &Slider::fillColor);
  d.field("visible", &Slider::visible);
  d.field("raycastTarget", &Slider::raycastTarget);
  d.op("setValue", &Slider::setValue);
}

float Slider::value() const {
  // std::clamp needs its bounds in order, and minValue may be the larger one on a slider that runs
  // backwards.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  return std::clamp(value_, lo, hi);
}

float Slider::normalizedValue() const {
  // A range without width would divide by zero, so it counts as empty. A reversed range works:
  // from 10 down to 0, a value of 7.5 gives -2.5 / -10 = 0.25.
  if (maxValue == minValue) return 0;
  return std::clamp((value() - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::emit(DrawSystem& out) {
  if (!visible) return;
  if (!out.buildsItems()) {
    if (raycastTarget) addHitTargetOnly(out);
    return;
  }
  Placement p = place(out);
  DrawItem& back = out.add(p.layer, DrawKind::Image, p.sortingOrder, drawSequence(), 0);
  fillPlacement(back, p);
  back.picture = backgroundId_.get(backgroundPicture);
  back.tint = backgroundColor;
  float f = normalizedValue();
  if (f > 0) {
    DrawItem& fill = out.add(p.layer, DrawKind::Image, p.sortingOrder, drawSequence(), 1);
    fillPlacement(fill, p);
    // Only the rectangle is narrowed; the origin stays the centre of the whole slider. At 0.25 of
    // a width of 200 the fill is 50 wide, and when mirrored it starts 150 further right.
    fill.rect.w = p.rect.w * f;
    if (p.mirrorX) fill.rect.x = p.rect.x + p.rect.w - fill.rect.w;  // turned over: it fills from the right
    fill.picture = fillId_.get(fillPicture);
    fill.tint = fillColor;
  }
  if (raycastTarget && p.layer == DrawLayer::Ui)
    out.addHitTarget({gameObject().handleId(), {}, p.rect}, p.sortingOrder, drawSequence());
}

RF_COMPONENT(Text)

void Text::describe(TypeBuilder<Text>& d) {
  d.field("text", &Text::text);
  d.field("fontSize", &Text::fontSize);
  d.field("color", &Text::color);
  d.enumField("alignment", &Text::alignment,
              {{"left", TextAlign::Left}, {"center", TextAlign::Center}, {"right", TextAlign::Right}});
  d.field("visible", &Text::visible);
  d.field("raycastTarget", &Text::raycastTarget);
  d.field("outlineColor", &Text::outlineColor);
  d.field("outlineWidth", &Text::outlineWidth, 0.0f, 20.0f);
}

void Text::emit(DrawSystem& out) {
  if (!visible) return;
  if (!out.buildsItems()) {
    if (raycastTarget) addHitTargetOnly(out);
    return;
  }
  Placement p = place(out);
  DrawItem& it = out.add(p.layer, DrawKind::Text, p.sortingOrder, drawSequence());
  fillPlacement(it, p);
  it.tint = color;
  it.align = alignment;
  // Font and outline grow together. With a canvas scale of 1.5 and a vertical scale of 2 a point
  // is 3, so a font size of 20 becomes 60.
  it.fontSize = fontSize * p.pointSize;
  it.outlineWidth = outlineWidth * p.pointSize;
  it.outlineColor = outlineColor;
  out.setText(it, text);
  if (raycastTarget && p.layer == DrawLayer::Ui)
    out.addHitTarget({gameObject().handleId(), {}, p.rect}, p.sortingOrder, drawSequence());
}

// ---------------------------------------------------------------- buttons

RF_COMPONENT(Button)

void Button::describe(TypeBuilder<Button>& d) {
  d.field("onPress", &Button::onPress);
  d.field("onRelease", &Button::onRelease);
  d.field("key", &Button::key);
  d.field("interactable", &Button::interactable);
  d.field("focusable", &Button::focusable);
  d.field("click", &Button::clickSound);
  d.op("click", &Button::click);
}

// Disabled wins over a press still held, and a press wins over hover and focus.
UiLook Button::look() const {
  if (!interactable) return UiLook::Disabled;
  if (pressedBy_) return UiLook::Pressed;
  return hovered_ || focused_ ? UiLook::Hover : UiLook::Normal;
}

// Each source of input holds the button with a bit of its own. Only the first one clicks and runs
// onPress; a key pressed while the pointer holds the button just adds its bit. The bit is set
// before onPress runs, so the called operation already finds the button held.
void Button::take(uint32_t holder) {
  if (pressedBy_ & holder) return;
  bool first = pressedBy_ == 0;
  pressedBy_ |= holder;
  if (!first) return;
  playClick();
  onPress.invoke();
}

void Button::playClick() const {
  if (!clickSound) return;
  static const ClipId click = ClipCatalogue::id(kClickClip);
  SoundEvent e;
  e.kind = SoundEventKind::OneShot;
  e.clip = click;
  e.source = handleId();
  e.frame = gameObject().world().time().frameCount;
  soundBackend().play(e);
}

// A holder without its bit is ignored, which makes late or repeated releases harmless. onRelease
// waits until the last holder has gone.
void Button::letGo(uint32_t holder) {
  if (!(pressedBy_ & holder)) return;
  pressedBy_ &= ~holder;
  if (pressedBy_ == 0) onRelease.invoke();
}

// Runs press and release in one go without touching pressedBy_, so it acts even while something
// else holds the button.
bool Button::click() {
  if (!canPress()) return false;
  playClick();
  onPress.invoke();
  onRelease.invoke();
  return true;
}

// Holds the button until release is called. Pressing again meanwhile returns true but runs
// nothing, since the kScript bit is already set.
bool Button::press() {
  if (!canPress()) return false;
  take(kScript);
  return true;
}

void Button::release() { letGo(kScript); }

// The holds are dropped without running onRelease, and a letGo that comes later finds its bit gone
// and does nothing.
void Button::onDeactivate() {
  pressedBy_ = 0;
  hovered_ = false;
  focused_ = false;
}

void Button::emit(DrawSystem& out) {
  Placement p = place(out);
  if (p.layer != DrawLayer::Ui) return;
  // Unlike the targets of images and texts, this one carries the button's own handle; focus and
  // key handling find their buttons by it. The button needs no picture to be hit.
  out.addHitTarget({gameObject().handleId(), handleId(), p.rect}, p.sortingOrder, drawSequence());
}

namespace {

Button* resolveButton(HandleId id) {
  void* p = handles().resolve(id);
  return p ? componentAs<Button>(static_cast<Component*>(p)) : nullptr;
}

// The top-most target containing the point, resolved to a button.
Button* buttonAtIn(const DrawSystem& ds, Vec2 point) {
  const std::vector<HitTarget>& hits = ds.hitTargets();
  // Later targets lie on top, so the search runs from the back. Switched-off or destroyed objects
  // are passed through, but the first live one decides: without an enabled Button on it or above
  // it the answer is null, so a plain panel covers the buttons behind it.
  for (size_t i = hits.size(); i-- > 0;) {
    const HitTarget& h = hits[i];
    if (!h.rect.contains(point)) continue;
    auto* o = static_cast<GameObject*>(handles().resolve(h.object));
    if (!o || !o->activeInHierarchy()) continue;  // gone since it was drawn
    for (GameObject* a = o; a; a = a->parent())
      if (Button* b = a->getComponent<Button>(); b && b->isActiveAndEnabled()) return b;
    return nullptr;
  }
  return nullptr;
}

}  // namespace

Button* Ui::buttonAt(Vec2 screen) {
  if (!World::hasCurrent()) return nullptr;
  DrawSystem* ds = World::current().system<DrawSystem>();
  return ds ? buttonAtIn(*ds, screen) : nullptr;
}

bool Ui::pointerOverButton() { return buttonAt(input().pointerPosition()) != nullptr; }

namespace {
// A mouse press on a button is the UI's alone (see Input::pressMouse).
const bool rf_ui_hit_test_set = (Input::setUiHitTest(&Ui::isOverButton), true);
}  // namespace

RF_SYSTEM(SystemOrder::UiInput, [](World& w) { return std::make_unique<UiSystem>(w); })

void UiSystem::sceneChanged() {
  hovered_.reset();
  pointerButton_.reset();
  setFocus(nullptr);
  submitted_.reset();
  touches_ = {};
}

namespace {
Vec2 centre(const Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }
}  // namespace

// A button with a key of its own stays out of focus movement. The others must be on top at their
// centre, so one covered there by a panel cannot be reached.
bool UiSystem::canFocus(const DrawSystem& ds, const Button& b) const {
  if (!b.focusable || !b.key.empty() || !b.canPress()) return false;
  for (const HitTarget& h : ds.hitTargets())
    if (h.button == b.handleId()) return buttonAtIn(ds, centre(h.rect)) == &b;
  return false;
}

void UiSystem::setFocus(Button* b) {
  // The reference here and the flag in the button change together, so that one button at most is
  // marked by this system.
  if (Button* was = focused_.get(); was && was != b) was->focused_ = false;
  focused_ = b;
  if (b) b->focused_ = true;
}

// Takes one direction per frame, the first that matches, with y pointing up. Returns true only
// when the focus really moved; lateFrame uses that to keep the same press from a button's own key.
bool UiSystem::moveFocus(const DrawSystem& ds, const Input& in) {
  Vec2 dir;
  if (in.isButtonPressed(kFocusUp))
    dir = {0, 1};
  else if (in.isButtonPressed(kFocusDown))
    dir = {0, -1};
  else if (in.isButtonPressed(kFocusLeft))
    dir = {-1, 0};
  else if (in.isButtonPressed(kFocusRight))
    dir = {1, 0};
  else
    return false;

  Button* from = focused_.get();
  // A focused button that has been covered or disabled no longer serves as a start, so the choice
  // falls back to reading order.
  if (from && !canFocus(ds, *from)) from = nullptr;
  Vec2 at;
  if (from)
    for (const HitTarget& h : ds.hitTargets())
      if (h.button == from->handleId()) at = centre(h.rect);

  Button* best = nullptr;
  float bestScore = 0;
  Vec2 bestAt;
  for (const HitTarget& h : ds.hitTargets()) {
    if (h.button.generation == 0) continue;
    Button* b = resolveButton(h.button);
    if (!b || b == from || !canFocus(ds, *b)) continue;
    const Vec2 c = centre(h.rect);
    float score;
    if (from) {
      // Splits the way to the candidate into a part along the direction and a part across it.
      // Going right, an offset of (100, 30) scores 100 + 60 = 160 and beats the nearer (60, 70),
      // which scores 60 + 140 = 200.
      const Vec2 d{c.x - at.x, c.y - at.y};
      const float along = d.x * dir.x + d.y * dir.y;
      const float aside = std::fabs(d.x * dir.y - d.y * dir.x);
      // Within about 60 degrees of the direction (a centred button above a
      // row reaches both); straight ahead wins over nearer but far to the side.
      if (along <= 1 || aside > 2 * along) continue;
      score = along + 2 * aside;
    } else {
      score = 0;
      // Reading order: the highest row, then the leftmost.
      if (best && (c.y < bestAt.y - 1 || (std::fabs(c.y - bestAt.y) <= 1 && c.x >= bestAt.x))) continue;
      best = b;
      bestAt = c;
      continue;
    }
    if (!best || score < bestScore) {
      best = b;
      bestScore = score;
    }
  }
  if (!best) return false;
  setFocus(best);
  return true;
}

void UiSystem::lateFrame(float) {
  if (!draw_) draw_ = world_.system<DrawSystem>();  // systems live as long as their World
  DrawSystem* ds = draw_;
  if (!ds) return;
  const Input& in = input();

  // Operations called below may switch objects off (which clears their
  // buttons' state) but destroy nothing before the end of the frame, so
  // pointers found here stay valid through this call.
  Button* over = buttonAtIn(*ds, in.pointerPosition());
  // The old button's flag is cleared before the new one's is set, so its look changes in the frame
  // the pointer leaves.
  if (Button* was = hovered_.get(); was && was != over) was->hovered_ = false;
  hovered_ = over;
  if (over) over->hovered_ = true;

  if (in.isPointerPressed() && over && over->canPress()) {
    pointerButton_ = over;
    over->take(Button::kPointer);
  }
  if (in.isPointerReleased()) {
    // The release goes to the button that was pressed, not to the one now under the pointer, so
    // dragging off still ends the hold.
    Button* b = pointerButton_.get();
    pointerButton_.reset();
    if (b) b->letGo(Button::kPointer);
  }

  for (int i = 0; i < in.touchCount(); ++i) {
    const Touch& t = in.touch(i);
    bool began = t.phase == TouchPhase::Began;
    bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    if (!began && !ended) continue;
    // A slot is freed when its touch ends, and also when a touch begins with an id still in use,
    // so an end that never arrived cannot keep a button held.
    for (size_t s = 0; s < touches_.size(); ++s) {
      if (!touches_[s].used || touches_[s].id != t.id) continue;
      Button* b = touches_[s].button.get();
      touches_[s] = {};
      if (b) b->letGo(Button::kFirstTouch << s);
    }
    if (!began) continue;
    Button* b = buttonAtIn(*ds, t.position);
    if (!b || !b->canPress()) continue;
    // The slot number picks the holder bit, so two fingers on one button hold it separately. When
    // no slot is free the touch presses nothing.
    for (size_t s = 0; s < touches_.size(); ++s) {
      if (touches_[s].used) continue;
      touches_[s].id = t.id;
      touches_[s].used = true;
      touches_[s].button = b;
      b->take(Button::kFirstTouch << s);
      break;
    }
  }

  if (Button* f = focused_.get(); f && !f->focused_) focused_.reset();  // switched off since
  bool meantFocus = moveFocus(*ds, in);
  if (in.isButtonReleased(kSubmit)) {
    // The button that Submit pressed is let go even if the focus has moved on since.
    Button* b = submitted_.get();
    submitted_.reset();
    if (b) b->letGo(Button::kFocus);
  }
  if (in.isButtonPressed(kSubmit)) {
    if (Button* b = focused_.get(); b && canFocus(*ds, *b)) {
      submitted_ = b;
      b->take(Button::kFocus);
      meantFocus = true;
    }
  }

  for (const HitTarget& h : ds->hitTargets()) {
    if (h.button.generation == 0) continue;
    Button* b = resolveButton(h.button);
    if (!b || b->key.empty() || !b->isActiveAndEnabled()) continue;
    // A press that moved or used the focus does not also trigger a button bound to that key. The
    // release below has no such test and does not ask canPress, so a button disabled while held is
    // still let go.
    if (!meantFocus && in.isButtonPressed(b->key) && b->canPress()) b->take(Button::kKey);
    if (in.isButtonReleased(b->key)) b->letGo(Button::kKey);
  }
}

}  // namespace rf
