#pragma once
// The draw list: what one frame paints, as plain data. The drawing model
// (Drawing.h) builds it in the frame's drawing step; a back end reads it after
// World::frame() returns and paints it, needing nothing but this header.
//
// Units: world items are in world units (metres), UI items in screen pixels
// with the origin at the lower left corner and y going up (as Input). Angles
// are degrees counter-clockwise.
//
// Painting a list:
//   1. clear the whole screen to black;
//   2. fill viewportPixels() with clearColor() (when hasCamera());
//   3. paint the World items in order, mapping world to pixels with
//      worldToPixel() (the camera's view fills the viewport rectangle; the
//      back end may clip to it);
//   4. paint the Ui items in order, in pixels.
//
// Pictures are referred to by interned ids (PictureCatalogue below; the
// drawing model keeps the names, which follow the current World's assets).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CameraView.h"
#include "platform/Math.h"

namespace rf {

class DrawSystem;

// ---------------------------------------------------------------- pictures

// An interned picture name: stable for the whole process. 0 is "no picture"
// (a plain rectangle in the tint).
using PictureId = uint32_t;

// The picture names data files may use. A name is known when a file
// <asset root>/art/<name>.txt exists (the asset root of the current World;
// the folder is listed the first time a name is asked for under that root,
// so a file added later needs rescan()), or when it was added in code (tests,
// built-in pictures). The data loader checks every PictureName with has().
class PictureCatalogue {
 public:
  static bool has(std::string_view name);
  // Makes a name known for the rest of the process.
  static void add(std::string_view name);
  // Lists <assetRoot>/art/*.txt again.
  static void rescan(const std::string& assetRoot);
  // 0 for an empty name; otherwise a fixed non-zero id (unknown names are
  // interned too). Interning a new name allocates; looking one up does not.
  static PictureId id(std::string_view name);
  // The name of an id, valid for the whole process; "" for 0 or unknown ids.
  static std::string_view name(PictureId id);
};

// ---------------------------------------------------------------- the list

enum class DrawLayer : uint8_t { World, Ui };
enum class DrawKind : uint8_t {
  Sprite,     // the picture stretched over rect, rotated about origin
  Line,       // a band of `width` from `from` to `to`, picture stretched along it
  Repeating,  // the picture repeated over rect (see textureOffset)
  Image,      // UI picture or plain rectangle (images, bars, slider parts)
  Text,       // a line of text in rect (see DrawList::text)
};
enum class TextAlign : uint8_t { Left, Center, Right };
// How a UI image of a button looks; None for everything that is no button.
enum class UiLook : uint8_t { None, Normal, Hover, Pressed, Disabled };

struct DrawItem {
  DrawLayer layer = DrawLayer::World;
  DrawKind kind = DrawKind::Sprite;
  UiLook look = UiLook::None;
  TextAlign align = TextAlign::Left;
  bool flipX = false, flipY = false;
  PictureId picture = 0;
  int sortingOrder = 0;
  uint32_t sequence = 0;  // creation order of the component that made it
  uint16_t part = 0;      // order among the items of one component

  // World units (World layer) or screen pixels (Ui layer); x, y is the lower
  // left corner before rotation. For lines, the bounds of the band.
  Rect rect;
  Vec2 origin;         // the point rect rotates about (the object's position)
  float rotation = 0;  // degrees counter-clockwise
  Color tint;

  // Repeating: texture coordinate across the rect, s and t from 0 to 1:
  // (tiling.x * s + textureOffset.x, tiling.y * t + textureOffset.y), the
  // picture repeating every whole unit.
  Vec2 textureOffset;
  Vec2 tiling{1, 1};

  // Line: world points and width in world units.
  Vec2 from, to;
  float width = 0;

  // Text: the string is DrawList::text(item); fontSize is the height of a
  // line in the units of rect. An outline of outlineWidth (units of rect; 0:
  // none) in outlineColor is painted around the letters, under them; its
  // alpha is multiplied by the tint's, so a fading label fades whole.
  uint32_t textBegin = 0, textSize = 0;
  float fontSize = 0;
  float outlineWidth = 0;
  Color outlineColor{0, 0, 0, 1};
};

// The screen-space canvas: the main camera's viewport area of the screen (the
// whole screen without a camera), laid out at a reference resolution of
// 1920 × 1080 scaled to fit inside it.
struct UiCanvas {
  static constexpr float kReferenceWidth = 1920;
  static constexpr float kReferenceHeight = 1080;

  Rect pixels{0, 0, kReferenceWidth, kReferenceHeight};  // screen pixels covered
  float scale = 1;                                       // screen pixels per reference pixel

  static UiCanvas fit(Rect pixels);
  // Its size in reference pixels: 1920 × 1080 for a 16:9 viewport, wider or
  // taller otherwise.
  Vec2 size() const;
  Vec2 toScreen(Vec2 reference) const;
};

// What is painted in one frame; see the top of this header.
class DrawList {
 public:
  // Painting order.
  const std::vector<DrawItem>& items() const { return items_; }
  // The text of a Text item; valid until the next build.
  std::string_view text(const DrawItem& item) const;

  int screenWidth() const { return screenW_; }
  int screenHeight() const { return screenH_; }
  // Without a camera no world item is listed.
  bool hasCamera() const { return hasCamera_; }
  const CameraView& camera() const { return view_; }
  float aspect() const { return aspect_; }
  // The camera's viewport on the screen, in pixels.
  Rect viewportPixels() const { return viewportPixels_; }
  // The part of the world the camera sees, in world units.
  Rect worldView() const { return worldView_; }
  Color clearColor() const { return clearColor_; }
  const UiCanvas& canvas() const { return canvas_; }
  uint64_t frame() const { return frame_; }

  // World units to screen pixels: worldView() onto viewportPixels().
  Vec2 worldToPixel(Vec2 world) const;
  Rect worldToPixel(Rect world) const;

 private:
  friend class DrawSystem;
  std::vector<DrawItem> items_;
  std::vector<char> text_;
  int screenW_ = 0, screenH_ = 0;
  bool hasCamera_ = false;
  CameraView view_;
  float aspect_ = 0;
  Rect viewportPixels_, worldView_;
  Color clearColor_{0, 0, 0, 1};
  UiCanvas canvas_;
  uint64_t frame_ = 0;
};

}  // namespace rf
