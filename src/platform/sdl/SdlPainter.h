#pragma once
// Paints the engine's DrawList with an SDL_Renderer: a window's renderer, or a
// software renderer on an SDL_Surface (tests, screenshots without a display).
//
// paint() follows the order of DrawList.h: the whole output is cleared to
// black, the camera's viewport is filled with its clear colour, the world
// items are painted clipped to the viewport (so the bars around a 16:9
// picture stay black), then the UI items over everything.
//
// Pictures are textures made once, before the first frame, from RGBA images
// (addPicture), scaled nearest-neighbour so pixel art keeps its pixels. A
// picture may carry variants for the looks of a button, added under the names
// NAME_hover, NAME_pressed and NAME_disabled; without them a button's image
// is darkened for those looks. An item whose picture was never added is
// painted as a plain rectangle in its tint, like an item without a picture.
//
// Repeating pictures are painted cell by cell as copies of the picture,
// clipped to the item's rectangle; cell edges are whole output pixels shared
// by neighbours, so no seam opens between tiles at any offset or scale.
//
// On a software renderer a scaled copy is slow and a 1:1 copy fast, so a
// picture frame drawn unrotated is scaled once to the whole-pixel size it is
// drawn at (nearest neighbour, flips applied) and kept as a texture in the
// output's own format; a picture without translucent pixels is copied
// without blending when its tint is opaque. A kept texture not used for
// kKeepFrames paints goes; at most kMaxKeptPixels are kept and at most
// kNewPixelsPerPaint made in one paint (beyond them the copy is scaled by
// SDL as before, so a zoom does not make a texture every frame). Items whose
// tint is fully transparent paint nothing and are skipped.
//
// The painter belongs to one renderer and must be destroyed before it. Steady
// painting allocates nothing: its vertex lists keep their capacity, scaled
// frames are made only when a size is new, and text comes from an
// SdlTextCache that renders a line only when it changes.

#include <SDL.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DrawList.h"

namespace rf {

class PictureStore;

class SdlTextCache;

class SdlPainter {
 public:
  // An image to make a texture of. The pixels are 0xRRGGBBAA (straight
  // alpha), rows from the top, the frames of an animated picture stacked
  // top to bottom; they are copied.
  struct Picture {
    int width = 0, height = 0;  // of one frame
    int frames = 1;
    const uint32_t* rgba = nullptr;
    // Looping pictures change frame this many times a second of game time;
    // 0 shows the first frame.
    float framesPerSecond = 0;
    // Picture pixels per world unit: the size of a pixel of the corners of a
    // sliced picture drawn in the world.
    float pixelsPerUnit = 16;
    // Nine-slice insets in picture pixels; all 0 stretches the picture whole.
    int sliceLeft = 0, sliceTop = 0, sliceRight = 0, sliceBottom = 0;
  };

  // Reference pixels of the UI canvas per picture pixel, for the corners of
  // sliced pictures in the UI (a 1080-line canvas shows a 16-pixel button
  // corner 64 pixels high).
  static constexpr float kUiPixelsPerPicturePixel = 4;

  // Limits of the scaled frames kept for a software renderer (see above).
  static constexpr int kKeepFrames = 120;
  static constexpr long kMaxKeptPixels = 16L << 20;
  static constexpr long kNewPixelsPerPaint = 4L << 20;

  // text may be null: texts are then not painted.
  SdlPainter(SDL_Renderer* renderer, SdlTextCache* text);
  ~SdlPainter();
  SdlPainter(const SdlPainter&) = delete;
  SdlPainter& operator=(const SdlPainter&) = delete;

  // Makes the texture of a picture name (replacing an earlier one). False,
  // with the reason in *error, when the image is empty or SDL refuses it.
  bool addPicture(std::string_view name, const Picture& picture, std::string* error = nullptr);
  // Every picture of a loaded store, by its name. False when any is refused;
  // each refusal's reason is added to error as a line of its own.
  bool addPictures(const PictureStore& art, std::string& error);
  bool hasPicture(PictureId id) const;
  size_t pictureCount() const { return count_; }
  // For tests: scaled frames kept now (software renderers only).
  size_t keptFrames() const;

  // Paints the list over the renderer's whole output. The list's screen size
  // is mapped onto the output size, so a list built before a resize was
  // noticed still fills the output. gameSeconds chooses the frames of
  // looping pictures.
  void paint(const DrawList& list, double gameSeconds = 0);

  // For screens the back end draws itself (the rewarded video), in output
  // pixels (SDL coordinates: y grows downwards):
  // one line of text inside a rectangle, vertically centred, with a dark
  // outline of `outline` pixels (0: none);
  void paintText(std::string_view text, SDL_FRect rect, float lineHeight, SDL_Color colour, TextAlign align,
                 float outline = 0);
  // a picture stretched over a rectangle, at the frame of gameSeconds; false
  // (and nothing painted) when the picture was never added.
  bool paintPicture(PictureId id, SDL_FRect rect, double gameSeconds);

 private:
  struct Texture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0, frames = 1;
    float framesPerSecond = 0, pixelsPerUnit = 16;
    int slice[4] = {0, 0, 0, 0};        // left, top, right, bottom
    PictureId looks[4] = {0, 0, 0, 0};  // by UiLook - 1: Normal, Hover, Pressed, Disabled
    bool sliced() const { return slice[0] || slice[1] || slice[2] || slice[3]; }
    bool opaque = false;         // no pixel of any frame is translucent
    std::vector<uint32_t> rgba;  // the image, kept on software renderers to scale from
  };
  // A frame of a picture scaled to a whole-pixel size, for software renderers.
  struct Scaled {
    SDL_Texture* texture = nullptr;
    int frame = 0, width = 0, height = 0;
    bool flipX = false, flipY = false;
    uint64_t lastUsed = 0;
  };
  // Engine pixels (y up, the list's screen) to output pixels (y down).
  struct Mapping {
    float sx = 1, sy = 1, screenH = 0;
    SDL_FPoint point(Vec2 p) const { return {p.x * sx, (screenH - p.y) * sy}; }
    SDL_FRect rect(Rect r) const { return {r.x * sx, (screenH - r.y - r.h) * sy, r.w * sx, r.h * sy}; }
  };

  const Texture* texture(PictureId id) const;
  template <class Copy>
  void outlineAround(SDL_Texture* t, SDL_FRect dst, float width, SDL_Color colour, Copy&& copy);
  void paintItem(const DrawList& list, const DrawItem& item);
  void paintPicture(const DrawItem& item, const Texture* t, Rect pixels, Vec2 origin, SDL_Color colour,
                    float pixelsPerPicturePixel);
  void paintSliced(const Texture& t, SDL_Rect source, SDL_FRect dst, float pixelSize);
  void paintRepeating(const DrawList& list, const DrawItem& item);
  void paintRepeatingGeometry(const DrawList& list, const DrawItem& item, const Texture& t, SDL_Color c);
  // A copy of a frame of t into the whole-pixel rectangle dst, flipped.
  void copyFrame(PictureId id, const Texture& t, SDL_Rect src, const SDL_Rect& dst, bool flipX, bool flipY,
                 SDL_Color colour);
  SDL_Texture* scaledFrame(PictureId id, const Texture& t, SDL_Rect src, int w, int h, bool flipX,
                           bool flipY);
  void dropScaled(PictureId id);
  void sweepScaled();
  void paintLine(const DrawList& list, const DrawItem& item);
  void paintItemText(const DrawList& list, const DrawItem& item);
  SDL_Rect frameRect(const Texture& t) const;
  void flushGeometry(SDL_Texture* texture);

  SDL_Renderer* renderer_;
  SdlTextCache* text_;
  SDL_Texture* white_ = nullptr;   // 1 × 1, for plain rectangles
  std::vector<Texture> textures_;  // by PictureId
  size_t count_ = 0;
  Mapping map_;
  double seconds_ = 0;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  bool software_ = false;
  // Of the scaled frames of opaque pictures: the window's when it is 32-bit
  // xRGB or ARGB, so that they are copied as they are.
  Uint32 opaqueFormat_ = SDL_PIXELFORMAT_ARGB8888;
  std::vector<std::vector<Scaled>> scaled_;  // by PictureId
  std::vector<uint32_t> scratch_;            // a frame being scaled
  uint64_t paints_ = 0;
  long keptPixels_ = 0, newPixels_ = 0;
  bool clipped_ = false;  // the world clip is set
  SDL_Rect clip_{};       // the viewport, in output pixels
};

}  // namespace rf
