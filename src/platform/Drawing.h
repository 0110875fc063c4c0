#pragma once
// The drawing model: what the scene shows, as plain data for a back end.
//
// Components describe what is drawn (Sprite, LineRenderer, RepeatingPicture,
// and the UI elements of Ui.h); a Camera says what part of the world is seen
// and where on the screen. Every frame, in the frame's drawing step (step 6:
// after every onBeforeDraw), the DrawSystem of the World turns them into one
// DrawList: items sorted in the order they are painted, world items first,
// then UI. A back end reads the list after World::frame() returns and paints
// it; it never looks at components. The logic never calls a back end.
//
// The list itself, its items and the picture ids are in DrawList.h, which is
// all a back end needs; painting order and units are described there.
//
// Steady play allocates nothing here: the list, its text storage and the
// system's scratch lists keep their capacity from frame to frame, and
// pictures are referred to by interned ids.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Animator.h"
#include "platform/Component.h"
#include "platform/DrawList.h"
#include "platform/Input.h"
#include "platform/Math.h"
#include "platform/Names.h"
#include "platform/World.h"

namespace rf {

template <class T>
class TypeBuilder;
class DrawSystem;

// The screen size the drawing model works with: Input's, or 1920 × 1080
// while no back end has set one.
struct ScreenSize {
  int width = 0, height = 0;
  static ScreenSize current();
};

// ---------------------------------------------------------------- drawables

// A component that puts items in the draw list. Its onBeforeDraw hands it to
// the drawing system, which calls emit() after every onBeforeDraw of the
// frame, so whatever the logic sets before drawing counts. Only enabled
// components of active objects are drawn.
class Drawable : public Component {
 public:
  // The order of creation, for ties in the painting order.
  uint32_t drawSequence() const { return sequence_; }
  void onBeforeDraw() final;
  // Adds this component's items to out (see DrawSystem's building calls).
  virtual void emit(DrawSystem& out) = 0;

 protected:
  // worldItem: the component draws in the world layer only (sprites, bands,
  // repeating pictures), so a system that builds no items skips it.
  explicit Drawable(bool worldItem = false);

 private:
  uint32_t sequence_;
  bool worldItem_;
  DrawSystem* system_ = nullptr;
};

// Keeps the interned id of a picture name without a lookup every frame.
class PictureIdCache {
 public:
  PictureId get(const PictureName& name);

 private:
  std::string seen_;
  PictureId id_ = 0;
};

// A picture in the world.
// Scene data: "picture", "tint", "visible", "sortingOrder", "flipX", "flipY",
// "size" (world units, default 1 × 1, multiplied by the object's lossy
// scale; a negative scale mirrors), "pivot" (fractions of the size, default
// the centre, placed at the object's position).
class Sprite : public Drawable, public AnimatedVisual {
 public:
  Sprite() : Drawable(true) {}
  static void describe(TypeBuilder<Sprite>& d);

  PictureName picture;
  Color tint;
  bool visible = true;
  int sortingOrder = 0;
  bool flipX = false, flipY = false;
  Vec2 size{1, 1};
  Vec2 pivot{0.5f, 0.5f};

  void setPicture(std::string_view name) { picture.value.assign(name); }
  void setTint(Color c) { tint = c; }
  void setVisible(bool v) { visible = v; }
  // The rectangle before rotation (which is about the object's position).
  Rect worldRect() const;

  void setAnimatedTint(Color c) override { tint = c; }
  void setAnimatedVisible(bool v) override { visible = v; }
  void emit(DrawSystem& out) override;

 private:
  PictureIdCache pictureId_;
};

// A straight band through two world points (the laser beam).
// Scene data: "positions" (two points), "width" (world units, default 0.1),
// "tint", "visible", "sortingOrder", "picture" (optional, stretched along
// the band). The points are in world units, not moved by the object.
class LineRenderer : public Drawable, public AnimatedVisual {
 public:
  LineRenderer() : Drawable(true) {}
  static void describe(TypeBuilder<LineRenderer>& d);

  float width = 0.1f;
  Color tint;
  bool visible = true;
  int sortingOrder = 0;
  PictureName picture;

  // index 0 or 1; other indices are ignored (position() answers 0, 0, 0).
  void setPosition(int index, Vec3 point);
  Vec3 position(int index) const;
  void setVisible(bool v) { visible = v; }
  void setTint(Color c) { tint = c; }

  void setAnimatedTint(Color c) override { tint = c; }
  void setAnimatedVisible(bool v) override { visible = v; }
  void emit(DrawSystem& out) override;

 private:
  std::array<Vec3, 2> points_{};
  PictureIdCache pictureId_;
};

// A picture repeated over a rectangle, its texture offset moved by the logic
// (the scrolling background).
// Scene data: as Sprite for "picture", "tint", "visible", "sortingOrder",
// "size", "pivot"; "offset" (texture offset in repeats, default 0, 0) and
// "tiling" (repeats across the rectangle, default 1 × 1).
class RepeatingPicture : public Drawable, public AnimatedVisual {
 public:
  RepeatingPicture() : Drawable(true) {}
  static void describe(TypeBuilder<RepeatingPicture>& d);

  PictureName picture;
  Color tint;
  bool visible = true;
  int sortingOrder = 0;
  Vec2 size{1, 1};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 offset;
  Vec2 tiling{1, 1};

  void setOffset(Vec2 o) { offset = o; }
  Rect worldRect() const;

  void setAnimatedTint(Color c) override { tint = c; }
  void setAnimatedVisible(bool v) override { visible = v; }
  void emit(DrawSystem& out) override;

 private:
  PictureIdCache pictureId_;
};

// The camera: sees a rectangle of the world centred on its object's position,
// 2 × orthographicSize high and aspect() times as wide, and shows it in its
// viewport rectangle of the screen.
// Scene data: "orthographicSize" (half the view height in world units,
// default 5), "viewport" ([x, y, w, h] fractions of the screen, default the
// whole screen), "aspect" (width over height; 0, the default, follows the
// viewport's shape on the screen), "clearColor" (default black).
class Camera : public Component {
 public:
  static void describe(TypeBuilder<Camera>& d);

  float orthographicSize = 5;
  Rect viewport{0, 0, 1, 1};
  Color clearColor{0, 0, 0, 1};

  // The aspect set with setAspect, or else the viewport's on the current
  // screen (ScreenSize::current()).
  float aspect() const;
  void setAspect(float widthOverHeight) { aspect_ = widthOverHeight; }
  void resetAspect() { aspect_ = 0; }
  bool hasFixedAspect() const { return aspect_ > 0; }

  // The view for Input's conversions, on the current screen. CameraView
  // has no fixed aspect: with one that differs from the viewport's shape,
  // convert with this class's screenToWorld().
  CameraView view() const;
  // The world rectangle seen.
  Rect worldView() const;
  // The viewport on the current screen, in pixels.
  Rect pixelRect() const;
  // Screen pixels (y up) and world units, through this camera. The same
  // mapping as rf::screenToWorld(view()) when the aspect is not fixed; a
  // fixed aspect stretches the view into the viewport. Points outside the
  // viewport extrapolate.
  Vec2 worldToScreen(Vec2 world) const;
  Vec2 screenToWorld(Vec2 screen) const;

  // The camera of the current World that draws: the first active object
  // tagged "MainCamera" that has an enabled Camera, else the first live
  // Camera; null if there is none. Not to be kept across frames.
  static Camera* main();

 private:
  float aspect_ = 0;
};

// A point of the UI that catches the pointer, recorded while the draw list
// is built (see Ui.h). In painting order; the last that contains a point is on
// top.
struct HitTarget {
  HandleId object;  // the object whose rectangle it is
  HandleId button;  // its Button component, or none
  Rect rect;        // screen pixels
};

// Builds the draw list of its World in the drawing step. One per World,
// made by the World.
class DrawSystem : public System {
 public:
  explicit DrawSystem(World& world) : world_(world) {}

  void beforeDraw() override;
  void sceneChanged() override;

  // Whether draw items are built (the default). Without a window or a
  // screenshot nothing reads them, so the headless program switches them
  // off: world drawables are then not even visited, and UI elements only
  // record the hit targets that the UI's pointer, focus and key handling
  // read (the same targets, in the same order, as with items). The list
  // then holds the screen, camera and canvas and no item. Takes effect at
  // the next drawing step.
  void setBuildsItems(bool on) { items_ = on; }
  bool buildsItems() const { return items_; }

  // The list built in the last drawing step.
  const DrawList& drawList() const { return list_; }
  // The UI targets of the last drawing step, in painting order.
  const std::vector<HitTarget>& hitTargets() const { return hits_; }

  // ---- For Drawable::emit (and only during it) ----
  // An item to fill in; world items whose bounds miss the camera's view are
  // dropped at the end of the build. `part` orders items of one component.
  DrawItem& add(DrawLayer layer, DrawKind kind, int sortingOrder, uint32_t sequence, uint16_t part = 0);
  void setText(DrawItem& item, std::string_view text);
  void addHitTarget(const HitTarget& target, int sortingOrder, uint32_t sequence);
  const UiCanvas& canvas() const { return list_.canvas_; }
  // Increases at every build, for caches that hold for one build (UI layout).
  uint64_t buildStamp() const { return stamp_; }

  // Called by Drawable::onBeforeDraw.
  void collect(Drawable& d) { collected_.push_back(&d); }

 private:
  struct SortedHit {
    HitTarget target;
    int sortingOrder;
    uint32_t sequence;
  };

  World& world_;
  DrawList list_;
  std::vector<Drawable*> collected_;
  std::vector<SortedHit> sortedHits_;
  std::vector<HitTarget> hits_;
  uint64_t stamp_ = 0;
  bool items_ = true;
};

}  // namespace rf
