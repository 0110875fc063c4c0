/*
 * Turns the drawables of a World into one sorted DrawList per frame, plus the UI hit targets in
 * matching order. Drawable::onBeforeDraw only queues the component with the DrawSystem;
 * DrawSystem::beforeDraw later fixes screen, camera and canvas, calls emit() on the queue, culls
 * and sorts. The calls emit() makes, add(), setText() and addHitTarget(), write into lists that
 * beforeDraw clears first and sorts last, so they belong between those two ends. Camera supplies
 * the view used for culling, and its conversions rest on worldView() and pixelRect(). Picture
 * names become ids through one process-wide table, which the registered name check also consults.
 */
#include "platform/Drawing.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/AssetNames.h"
#include "platform/DataFile.h"
#include "platform/Describe.h"

namespace rf {

// [x, y, w, h] in data files.
template <>
struct FieldCodec<Rect> {
  static std::string name() { return "Rect"; }
  static void load(Rect& v, const nlohmann::json& j, LoadContext& ctx) {
    // Starts from the current values and assigns only when loadFloats succeeds, so a failed load
    // leaves the field as it was.
    float f[4] = {v.x, v.y, v.w, v.h};
    if (loadFloats(j, f, 4, 4, ctx, "[x, y, w, h]")) v = {f[0], f[1], f[2], f[3]};
  }
  static void copy(Rect& to, const Rect& from, const CopyContext&) { to = from; }
};

// ---------------------------------------------------------------- catalogue

namespace {

AssetNames& pictures() {
  // Built on first use, so code that runs during static initialisation can already reach the
  // table.
  static AssetNames t("art", ".txt");
  return t;
}

// A constant only so that its initialiser runs at program start: the comma expression registers
// the checker and then yields true.
const bool rf_picture_names_checked =
    (setNameChecker(NameKind::Picture, [](std::string_view n) { return PictureCatalogue::has(n); }), true);

// Shared by all drawables of the process; pre-incremented, so the first component gets 1 and ties
// in sortingOrder follow creation.
uint32_t gDrawSequence = 0;

}  // namespace

bool PictureCatalogue::has(std::string_view name) { return pictures().has(name); }

void PictureCatalogue::add(std::string_view name) { pictures().add(name); }

void PictureCatalogue::rescan(const std::string& assetRoot) { pictures().rescan(assetRoot); }

PictureId PictureCatalogue::id(std::string_view name) { return pictures().intern(name); }

std::string_view PictureCatalogue::name(PictureId id) { return pictures().name(id); }

PictureId PictureIdCache::get(const PictureName& name) {
  // The string comparison replaces a table lookup while the name stays the same. The initial
  // state, an empty name with id 0, is already a valid pair, so a drawable without a picture never
  // looks anything up.
  if (name.value != seen_) {
    seen_ = name.value;
    id_ = PictureCatalogue::id(seen_);
  }
  return id_;
}

// ---------------------------------------------------------------- screen

ScreenSize ScreenSize::current() {
  int w = input().screenWidth(), h = input().screenHeight();
  // One bad dimension replaces both, so the fallback keeps its 16:9 shape.
  if (w <= 0 || h <= 0)
    return {static_cast<int>(UiCanvas::kReferenceWidth), static_cast<int>(UiCanvas::kReferenceHeight)};
  return {w, h};
}

// ---------------------------------------------------------------- drawables

Drawable::Drawable(bool worldItem) : sequence_(++gDrawSequence), worldItem_(worldItem) {}

void Drawable::onBeforeDraw() {
  if (!system_) system_ = gameObject().world().system<DrawSystem>();
  // With item building off, world drawables are not queued at all, but the others still are,
  // because their emit() also records hit targets.
  if (system_ && (!worldItem_ || system_->buildsItems())) system_->collect(*this);
}

namespace {

// The rectangle of a picture of `size` world units with `pivot` at the
// object's position, scaled by the object; a negative scale mirrors it about
// that position.
Rect placedRect(const Transform& t, Vec2 size, Vec2 pivot, bool* mirrorX = nullptr, bool* mirrorY = nullptr) {
  Vec3 p = t.position();
  Vec3 s = t.lossyScale();
  float w = size.x * std::fabs(s.x), h = size.y * std::fabs(s.y);
  // Mirroring turns the pivot fraction round as well, so the pivot point stays on the object's
  // position. With size 2, pivot 0.25 and scale 1 the rectangle runs from p.x - 0.5 to p.x + 1.5;
  // with scale -1 the fraction becomes 0.75 and it runs from p.x - 1.5 to p.x + 0.5.
  float px = s.x < 0 ? 1 - pivot.x : pivot.x;
  float py = s.y < 0 ? 1 - pivot.y : pivot.y;
  if (mirrorX) *mirrorX = s.x < 0;
  if (mirrorY) *mirrorY = s.y < 0;
  return {p.x - px * w, p.y - py * h, w, h};
}

}  // namespace

RF_COMPONENT(Sprite)

void Sprite::describe(TypeBuilder<Sprite>& d) {
  d.field("picture", &Sprite::picture);
  d.field("tint", &Sprite::tint);
  d.field("visible", &Sprite::visible);
  d.field("sortingOrder", &Sprite::sortingOrder);
  d.field("flipX", &Sprite::flipX);
  d.field("flipY", &Sprite::flipY);
  d.field("size", &Sprite::size);
  d.field("pivot", &Sprite::pivot);
}

Rect Sprite::worldRect() const { return placedRect(transform(), size, pivot); }

void Sprite::emit(DrawSystem& out) {
  if (!visible) return;
  bool mx = false, my = false;
  Rect r = placedRect(transform(), size, pivot, &mx, &my);
  DrawItem& it = out.add(DrawLayer::World, DrawKind::Sprite, sortingOrder, drawSequence());
  it.picture = pictureId_.get(picture);
  it.rect = r;
  it.origin = transform().position().xy();
  it.rotation = transform().rotation();
  it.tint = tint;
  // Inequality acts as exclusive or: a flip set on the sprite and a mirroring scale cancel each
  // other.
  it.flipX = flipX != mx;
  it.flipY = flipY != my;
}

RF_COMPONENT(LineRenderer)

void LineRenderer::describe(TypeBuilder<LineRenderer>& d) {
  d.field("positions", &LineRenderer::points_);
  d.field("width", &LineRenderer::width);
  d.field("tint", &LineRenderer::tint);
  d.field("visible", &LineRenderer::visible);
  d.field("sortingOrder", &LineRenderer::sortingOrder);
  d.field("picture", &LineRenderer::picture);
}

void LineRenderer::setPosition(int index, Vec3 point) {
  if (index == 0 || index == 1) points_[index] = point;
}

Vec3 LineRenderer::position(int index) const { return index == 0 || index == 1 ? points_[index] : Vec3{}; }

void LineRenderer::emit(DrawSystem& out) {
  if (!visible) return;
  Vec2 a = points_[0].xy(), b = points_[1].xy();
  float half = std::fabs(width) / 2;
  DrawItem& it = out.add(DrawLayer::World, DrawKind::Line, sortingOrder, drawSequence());
  it.picture = pictureId_.get(picture);
  it.from = a;
  it.to = b;
  it.width = std::fabs(width);
  // The bounds grow by half the width on every side, which covers the band at any slant. A line
  // from (0, 0) to (4, 0) of width 1 gives x -0.5, y -0.5, 5 wide and 1 high. Rotation stays 0, so
  // culling uses this rectangle unchanged.
  float x0 = std::min(a.x, b.x) - half, y0 = std::min(a.y, b.y) - half;
  it.rect = {x0, y0, std::max(a.x, b.x) + half - x0, std::max(a.y, b.y) + half - y0};
  it.origin = a;
  it.tint = tint;
}

RF_COMPONENT(RepeatingPicture)

void RepeatingPicture::describe(TypeBuilder<RepeatingPicture>& d) {
  d.field("picture", &RepeatingPicture::picture);
  d.field("tint", &RepeatingPicture::tint);
  d.field("visible", &RepeatingPicture::visible);
  d.field("sortingOrder", &RepeatingPicture::sortingOrder);
  d.field("size", &RepeatingPicture::size);
  d.field("pivot", &RepeatingPicture::pivot);
  d.field("offset", &RepeatingPicture::offset);
  d.field("tiling", &RepeatingPicture::tiling);
}

Rect RepeatingPicture::worldRect() const { return placedRect(transform(), size, pivot); }

void RepeatingPicture::emit(DrawSystem& out) {
  if (!visible) return;
  bool mx = false, my = false;
  Rect r = placedRect(transform(), size, pivot, &mx, &my);
  DrawItem& it = out.add(DrawLayer::World, DrawKind::Repeating, sortingOrder, drawSequence());
  it.picture = pictureId_.get(picture);
  it.rect = r;
  it.origin = transform().position().xy();
  it.rotation = transform().rotation();
  it.tint = tint;
  it.flipX = mx;
  it.flipY = my;
  it.textureOffset = offset;
  it.tiling = tiling;
}

// ---------------------------------------------------------------- camera

RF_COMPONENT(Camera)

void Camera::describe(TypeBuilder<Camera>& d) {
  d.field("orthographicSize", &Camera::orthographicSize);
  d.field("viewport", &Camera::viewport);
  d.field("aspect", &Camera::aspect_);
  d.field("clearColor", &Camera::clearColor);
}

float Camera::aspect() const {
  // Zero or a negative value means no fixed aspect. The viewport's pixel shape then decides: the
  // left half of a 1920 × 1080 screen gives 960 / 1080, about 0.89.
  if (aspect_ > 0) return aspect_;
  ScreenSize s = ScreenSize::current();
  float h = viewport.h * static_cast<float>(s.height);
  if (h <= 0) return UiCanvas::kReferenceWidth / UiCanvas::kReferenceHeight;
  return viewport.w * static_cast<float>(s.width) / h;
}

CameraView Camera::view() const {
  ScreenSize s = ScreenSize::current();
  CameraView v;
  v.position = transform().position().xy();
  v.orthographicSize = orthographicSize;
  v.viewport = viewport;
  v.screenW = s.width;
  v.screenH = s.height;
  return v;
}

Rect Camera::worldView() const {
  Vec2 p = transform().position().xy();
  // Half extents: size 5 with aspect 2 sees 20 × 10 world units.
  float hh = orthographicSize, hw = orthographicSize * aspect();
  return {p.x - hw, p.y - hh, 2 * hw, 2 * hh};
}

Rect Camera::pixelRect() const {
  ScreenSize s = ScreenSize::current();
  float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
  return {viewport.x * w, viewport.y * h, viewport.w * w, viewport.h * h};
}

Vec2 Camera::worldToScreen(Vec2 w) const {
  Rect v = worldView(), p = pixelRect();
  // An empty view has nothing to divide by, so every point maps to the middle of the viewport.
  if (v.w <= 0 || v.h <= 0) return {p.x + p.w / 2, p.y + p.h / 2};
  // Takes the fraction across the view and applies it to the viewport. With the camera at y 0,
  // size 5 and a viewport 1080 pixels high from 0, world y 2.5 is (2.5 + 5) / 10 = 0.75 of the way
  // up, pixel 810.
  return {p.x + (w.x - v.x) / v.w * p.w, p.y + (w.y - v.y) / v.h * p.h};
}

Vec2 Camera::screenToWorld(Vec2 s) const {
  Rect v = worldView(), p = pixelRect();
  // A viewport without area cannot be inverted; the camera's own position, the centre of the view,
  // is the answer.
  if (p.w <= 0 || p.h <= 0) return transform().position().xy();
  return {v.x + (s.x - p.x) / p.w * v.w, v.y + (s.y - p.y) / p.h * v.h};
}

namespace {

Camera* mainCameraOf(World& w) {
  static std::vector<GameObject*> tagged;  // reused: no allocation once grown
  w.findObjectsWithTag("MainCamera", tagged);
  for (GameObject* o : tagged)
    if (Camera* c = o->getComponent<Camera>(); c && c->enabled()) return c;
  return w.findComponent<Camera>();
}

}  // namespace

Camera* Camera::main() { return World::hasCurrent() ? mainCameraOf(World::current()) : nullptr; }

// ---------------------------------------------------------------- the system

RF_SYSTEM(SystemOrder::Drawing, [](World& w) { return std::make_unique<DrawSystem>(w); })

DrawItem& DrawSystem::add(DrawLayer layer, DrawKind kind, int sortingOrder, uint32_t sequence,
                          uint16_t part) {
  // The reference points into a vector that may move when it grows, so an item must be filled in
  // before the next add().
  DrawItem& it = list_.items_.emplace_back();
  it.layer = layer;
  it.kind = kind;
  it.sortingOrder = sortingOrder;
  it.sequence = sequence;
  it.part = part;
  return it;
}

void DrawSystem::setText(DrawItem& item, std::string_view text) {
  // An offset, not a pointer, because text_ may move as later strings are appended. It has to be
  // read before the insert below.
  item.textBegin = static_cast<uint32_t>(list_.text_.size());
  item.textSize = static_cast<uint32_t>(text.size());
  list_.text_.insert(list_.text_.end(), text.begin(), text.end());
}

void DrawSystem::addHitTarget(const HitTarget& target, int sortingOrder, uint32_t sequence) {
  // Held back until the end of the build; hitTargets() keeps the previous step's targets until
  // then.
  sortedHits_.push_back({target, sortingOrder, sequence});
}

// Drops targets that refer to objects of the scene before; hitTargets() stays empty until the next
// drawing step.
void DrawSystem::sceneChanged() { hits_.clear(); }

namespace {

// The axis-aligned bounds of an item's rectangle after its rotation.
Rect boundsOf(const DrawItem& it) {
  if (it.rotation == 0) return it.rect;
  const Rect& r = it.rect;
  Vec2 corners[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}};
  // Inverted infinite bounds, so the first corner sets all four. A 2 × 1 rectangle turned 90
  // degrees about its centre ends up with bounds 1 wide and 2 high.
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (Vec2 c : corners) {
    Vec2 q = it.origin + rotated(c - it.origin, it.rotation);
    x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool overlaps(const Rect& a, const Rect& b) {
  // Touching edges count as overlap, so an item without width or height on the view's border is
  // kept.
  return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

}  // namespace

void DrawSystem::beforeDraw() {
  // Advanced before any emit(), so a cache keyed on buildStamp() is stale from the first drawable
  // of the new build.
  ++stamp_;
  DrawList& l = list_;
  l.items_.clear();
  l.text_.clear();
  sortedHits_.clear();
  ScreenSize screen = ScreenSize::current();
  l.screenW_ = screen.width;
  l.screenH_ = screen.height;
  l.frame_ = world_.time().frameCount;

  Rect full{0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)};
  if (Camera* cam = mainCameraOf(world_)) {
    l.hasCamera_ = true;
    l.view_ = cam->view();
    l.aspect_ = cam->aspect();
    l.viewportPixels_ = cam->pixelRect();
    l.worldView_ = cam->worldView();
    l.clearColor_ = cam->clearColor;
  } else {
    l.hasCamera_ = false;
    l.view_ = CameraView{};
    l.aspect_ = 0;
    // Without a camera the canvas still needs an area, so the UI is laid out over the whole
    // screen.
    l.viewportPixels_ = full;
    l.worldView_ = {};
    l.clearColor_ = {0, 0, 0, 1};
  }
  // Has to precede the emit loop, since drawables read canvas() while they emit.
  l.canvas_ = UiCanvas::fit(l.viewportPixels_);

  // Emitting may not switch anything on or off, so the list stays as it is;
  // a drawable switched off by a later onBeforeDraw of this frame is skipped.
  for (Drawable* d : collected_)
    if (d->isActiveAndEnabled()) d->emit(*this);
  // These are plain pointers gathered for one frame; keeping them would emit components twice and
  // could outlive them.
  collected_.clear();

  bool camera = l.hasCamera_;
  Rect view = l.worldView_;
  // Culling comes before sorting, so dropped items cost no comparisons. UI items are never dropped
  // here, and without a camera every world item is.
  l.items_.erase(std::remove_if(l.items_.begin(), l.items_.end(),
                                [&](const DrawItem& it) {
                                  return it.layer == DrawLayer::World &&
                                         (!camera || !overlaps(boundsOf(it), view));
                                }),
                 l.items_.end());
  // Keys are unique (a component's sequence and part), so the order is total
  // and std::sort, which does not allocate, is as good as a stable sort.
  std::sort(l.items_.begin(), l.items_.end(), [](const DrawItem& a, const DrawItem& b) {
    // Relies on World being declared before Ui in DrawLayer, which puts the whole UI after the
    // world whatever its sortingOrder.
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    if (a.sequence != b.sequence) return a.sequence < b.sequence;
    return a.part < b.part;
  });
  std::sort(sortedHits_.begin(), sortedHits_.end(), [](const SortedHit& a, const SortedHit& b) {
    // The same order as the items, so the last target containing a point belongs to what is
    // painted on top.
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    return a.sequence < b.sequence;
  });
  hits_.clear();
  for (const SortedHit& h : sortedHits_) hits_.push_back(h.target);
}

}  // namespace rf
