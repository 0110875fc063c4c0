/*
 * Draws a DrawList with SDL's renderer: pictures, repeating pictures, lines and text, mapped from
 * the list's pixels with y up to output pixels with y down. Pictures are added first and addressed
 * by PictureId; paint() then sets the time, the mapping and the clip that its helpers read from
 * members, and sends each item to the helper for its kind. On SDL's software renderer unrotated
 * pictures go through a cache of copies already scaled to their size on screen, kept within pixel
 * budgets and swept at the start of each paint. Textures are shared between items, so colour
 * modulation is set afresh before each use.
 */
#include "platform/sdl/SdlPainter.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/Art.h"
#include "platform/sdl/SdlTextCache.h"

namespace rf {

namespace {

// Entry i belongs to looks[i + 1] of a Texture, since looks[0] is the normal look; kLookShade is
// indexed like looks.
constexpr std::string_view kLookSuffixes[] = {"_hover", "_pressed", "_disabled"};
// How a button's image looks without a picture of its own for the look.
constexpr float kLookShade[] = {1.0f, 0.85f, 0.65f, 0.6f};  // Normal, Hover, Pressed, Disabled
constexpr float kDisabledAlpha = 0.6f;
// Repeated pictures painted with more cells than this are stretched instead.
constexpr int kMaxCells = 4096;

// Clamps and rounds to the nearest step: 0.5 gives 128, and an alpha below about 0.002 gives 0,
// which paint() treats as invisible.
uint8_t channel(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

SDL_Color colourOf(Color c) { return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)}; }

// SDL keeps these values on the texture until they are set again, so a draw that skipped this
// would inherit the tint of whatever used the texture before.
void modulate(SDL_Texture* t, SDL_Color c) {
  SDL_SetTextureColorMod(t, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(t, c.a);
}

}  // namespace

SdlPainter::SdlPainter(SDL_Renderer* renderer, SdlTextCache* text) : renderer_(renderer), text_(text) {
  // A single white pixel: stretched and tinted, it serves for flat rectangles and for lines
  // without a picture.
  white_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
  uint32_t px = 0xffffffffu;
  if (white_) {
    SDL_UpdateTexture(white_, nullptr, &px, 4);
    SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
  }
  // Room for 256 quads, at four vertices and six indices each, before the buffers have to grow.
  vertices_.reserve(1024);
  indices_.reserve(1536);
  SDL_RendererInfo info;
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  if (SDL_Window* window = software_ ? SDL_RenderGetWindow(renderer_) : nullptr) {
    // Both formats hold red, green and blue in the same bits as the pixels scaledFrame() writes,
    // so opaque copies can be made in the window's own format without another conversion.
    const Uint32 f = SDL_GetWindowPixelFormat(window);
    if (f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_ARGB8888) opaqueFormat_ = f;
  }
}

// The renderer must still exist at this point: SDL destroys a renderer's textures along with it,
// and they would be destroyed a second time here.
SdlPainter::~SdlPainter() {
  for (PictureId id = 0; id < scaled_.size(); ++id) dropScaled(id);
  for (Texture& t : textures_)
    if (t.texture) SDL_DestroyTexture(t.texture);
  if (white_) SDL_DestroyTexture(white_);
}

size_t SdlPainter::keptFrames() const {
  size_t n = 0;
  for (const auto& l : scaled_) n += l.size();
  return n;
}

// A picture that fails does not stop the rest: its reason is appended to error as one line and the
// result turns false. The pixel pointer handed on is borrowed and is read only during
// addPicture().
bool SdlPainter::addPictures(const PictureStore& art, std::string& error) {
  bool ok = true;
  for (const std::string& name : art.names()) {
    const Image* img = art.get(name);
    Picture p;
    p.width = img->width;
    p.height = img->height;
    p.frames = img->frames;
    p.rgba = img->rgba.data();
    p.framesPerSecond = img->framesPerSecond;
    p.pixelsPerUnit = img->pixelsPerUnit;
    p.sliceLeft = img->slice.left, p.sliceTop = img->slice.top;
    p.sliceRight = img->slice.right, p.sliceBottom = img->slice.bottom;
    std::string why;
    if (!addPicture(name, p, &why)) {
      error += why + "\n";
      ok = false;
    }
  }
  return ok;
}

// Adds a picture, or replaces the one of the same name. The frames lie one below another in
// p.rgba, so a 16x16 picture with 4 frames becomes a 16x64 texture. The new texture is made before
// the old one is touched, so a failure up to there leaves the earlier picture in use.
bool SdlPainter::addPicture(std::string_view name, const Picture& p, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = "picture '" + std::string(name) + "': " + why;
    return false;
  };
  int frames = std::max(1, p.frames);
  if (p.width <= 0 || p.height <= 0 || !p.rgba) return fail("the image is empty");
  SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_STATIC, p.width,
                                       p.height * frames);
  if (!tex) return fail(SDL_GetError());
  SDL_UpdateTexture(tex, nullptr, p.rgba, p.width * 4);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);

  PictureId id = PictureCatalogue::id(name);
  // Ids index textures_ directly; slots skipped by the resize stay without a texture and count as
  // missing.
  if (textures_.size() <= id) textures_.resize(id + 1);
  Texture& t = textures_[id];
  if (t.texture)
    SDL_DestroyTexture(t.texture);
  else
    ++count_;
  // The links to look variants outlive the reset: a variant may have been added before its base,
  // or the base may be a replacement.
  PictureId looks[4] = {t.looks[0], t.looks[1], t.looks[2], t.looks[3]};
  t = Texture{};
  t.texture = tex;
  t.width = p.width;
  t.height = p.height;
  t.frames = frames;
  t.framesPerSecond = p.framesPerSecond;
  // Without a usable scale a picture counts 16 pixels to the unit; this value is divided by later,
  // so it must not be zero.
  t.pixelsPerUnit = p.pixelsPerUnit > 0 ? p.pixelsPerUnit : 16;
  t.slice[0] = p.sliceLeft, t.slice[1] = p.sliceTop, t.slice[2] = p.sliceRight, t.slice[3] = p.sliceBottom;
  std::copy(std::begin(looks), std::end(looks), t.looks);
  const size_t n = static_cast<size_t>(p.width) * p.height * frames;
  // Opaque means that the alpha byte, the lowest one, is 255 in all the pixels of all the frames.
  // Only then may copyFrame() turn blending off.
  t.opaque = std::all_of(p.rgba, p.rgba + n, [](uint32_t v) { return (v & 0xff) == 0xff; });
  // scaledFrame() reads pixels from memory, so the software renderer keeps its own copy of them.
  // With other renderers t.rgba stays empty.
  if (software_) t.rgba.assign(p.rgba, p.rgba + n);
  // Scaled copies made from a replaced picture would go on showing its old pixels.
  dropScaled(id);

  // A look variant is found from its base, which may be added before or after.
  for (int look = 0; look < 3; ++look) {
    std::string_view suffix = kLookSuffixes[look];
    // A name that consists of nothing but the suffix has no base and is passed over. "play_hover"
    // links itself to looks[1] of "play".
    if (name.size() <= suffix.size() || name.substr(name.size() - suffix.size()) != suffix) continue;
    PictureId base = PictureCatalogue::id(name.substr(0, name.size() - suffix.size()));
    // This can move the whole vector, so the reference t from above must not be used from here on.
    if (textures_.size() <= base) textures_.resize(base + 1);
    textures_[base].looks[look + 1] = id;
  }
  return true;
}

bool SdlPainter::hasPicture(PictureId id) const { return texture(id) != nullptr; }

// Id 0 stands for no picture. The pointer leads into textures_, so it holds only until the next
// addPicture().
const SdlPainter::Texture* SdlPainter::texture(PictureId id) const {
  if (id == 0 || id >= textures_.size() || !textures_[id].texture) return nullptr;
  return &textures_[id];
}

// Picks the frame from the time, looping: at 2.7 seconds with 5 frames a second, 13 frames have
// passed, and with 4 frames that is frame 1, whose rows start at one picture height. A picture
// without a frame rate stays on frame 0.
SDL_Rect SdlPainter::frameRect(const Texture& t) const {
  int frame = 0;
  if (t.frames > 1 && t.framesPerSecond > 0)
    frame = static_cast<int>(std::fmod(std::floor(seconds_ * t.framesPerSecond), t.frames));
  return {0, frame * t.height, t.width, t.height};
}

// Paints a whole frame. The list's items are drawn in the order they come, so later ones cover
// earlier ones.
void SdlPainter::paint(const DrawList& list, double gameSeconds) {
  seconds_ = gameSeconds;
  // Has to come before any drawing: it starts a new paint number and a fresh pixel budget for
  // scaledFrame().
  sweepScaled();
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  float sw = static_cast<float>(list.screenWidth() > 0 ? list.screenWidth() : outW);
  float sh = static_cast<float>(list.screenHeight() > 0 ? list.screenHeight() : outH);
  // Output pixels per list pixel: a list made for 1280x720 on a 1920x1080 output gives 1.5 both
  // ways. A list without a screen size is taken to match the output.
  map_.sx = sw > 0 ? outW / sw : 1;
  map_.sy = sh > 0 ? outH / sh : 1;
  map_.screenH = sh;

  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_FRect vp = map_.rect(list.viewportPixels());
  // Both edges are rounded and the size is their difference, so the clip ends where the right edge
  // rounds to. For x 10.4 and width 5.3 the edges are 10 and 16 and the width is 6; rounding the
  // width by itself would give 5.
  SDL_Rect clip{static_cast<int>(std::lround(vp.x)), static_cast<int>(std::lround(vp.y)),
                static_cast<int>(std::lround(vp.x + vp.w)) - static_cast<int>(std::lround(vp.x)),
                static_cast<int>(std::lround(vp.y + vp.h)) - static_cast<int>(std::lround(vp.y))};
  const SDL_Color c = colourOf(list.clearColor());
  if (list.hasCamera() && clip.x <= 0 && clip.y <= 0 && clip.x + clip.w >= outW && clip.y + clip.h >= outH) {
    // No bars: one fill of the clear colour instead of black and then it.
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
    SDL_RenderClear(renderer_);
  } else {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (list.hasCamera()) {
      SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
      // The area outside the viewport keeps the black of the clear, as bars. A list without a
      // camera stays black all over beneath its items.
      SDL_RenderFillRect(renderer_, &clip);
    }
  }

  clipped_ = false;
  clip_ = clip;
  for (const DrawItem& it : list.items()) {
    // World items are cut to the viewport, UI items may cover the whole output. The clip is
    // switched only when the layer changes, and clipped_ tells paintRepeating() which clip to put
    // back.
    if (it.layer == DrawLayer::World && !clipped_) {
      SDL_RenderSetClipRect(renderer_, &clip_);
      clipped_ = true;
    } else if (it.layer == DrawLayer::Ui && clipped_) {
      SDL_RenderSetClipRect(renderer_, nullptr);
      clipped_ = false;
    }
    if (channel(it.tint.a) == 0) continue;  // blends to nothing
    paintItem(list, it);
  }
  // Leaves no clip behind, so whatever is drawn over the frame afterwards is not cut to the
  // viewport.
  SDL_RenderSetClipRect(renderer_, nullptr);
  clipped_ = false;
}

void SdlPainter::paintItem(const DrawList& list, const DrawItem& it) {
  bool world = it.layer == DrawLayer::World;
  switch (it.kind) {
    case DrawKind::Sprite:
    case DrawKind::Image: {
      PictureId id = it.picture;
      SDL_Color c = colourOf(it.tint);
      // A look with a picture of its own uses that picture with the plain tint. Without one the
      // base picture is darkened, and for Disabled also faded: a white tint pressed becomes 0.65
      // grey.
      if (it.look != UiLook::None && it.look != UiLook::Normal) {
        int look = static_cast<int>(it.look) - 1;  // UiLook::Normal is 1
        const Texture* base = texture(id);
        if (base && base->looks[look] && texture(base->looks[look])) {
          id = base->looks[look];
        } else {
          float shade = kLookShade[look];
          c.r = channel(it.tint.r * shade), c.g = channel(it.tint.g * shade),
          c.b = channel(it.tint.b * shade);
          if (it.look == UiLook::Disabled) c.a = channel(it.tint.a * kDisabledAlpha);
        }
      }
      const Texture* t = texture(id);
      Rect px = world ? list.worldToPixel(it.rect) : it.rect;
      Vec2 origin = world ? list.worldToPixel(it.origin) : it.origin;
      // How many screen pixels one pixel of the picture takes, used for the insets of sliced
      // pictures. In the world, a viewport 720 pixels high showing 9 units gives 80 pixels a unit;
      // at 16 picture pixels a unit that makes 5. In the UI it follows the canvas scale.
      float picturePixel = 1;
      if (t) {
        if (world) {
          Rect wv = list.worldView();
          float perUnit = wv.h > 0 ? list.viewportPixels().h / wv.h : 1;
          picturePixel = perUnit / t->pixelsPerUnit;
        } else {
          picturePixel = kUiPixelsPerPicturePixel * list.canvas().scale;
        }
      }
      paintPicture(it, t, px, origin, c, picturePixel);
      break;
    }
    case DrawKind::Repeating:
      paintRepeating(list, it);
      break;
    case DrawKind::Line:
      paintLine(list, it);
      break;
    case DrawKind::Text:
      paintItemText(list, it);
      break;
  }
}

// Draws one picture into a rectangle of list pixels; without a texture the tint fills it as a flat
// colour. Sliced pictures keep their corners only while unrotated; a rotated one is stretched
// whole.
void SdlPainter::paintPicture(const DrawItem& it, const Texture* t, Rect pixels, Vec2 origin,
                              SDL_Color colour, float pixelsPerPicturePixel) {
  SDL_FRect dst = map_.rect(pixels);
  if (dst.w <= 0 || dst.h <= 0) return;
  SDL_Texture* tex = t ? t->texture : white_;
  if (!tex) return;
  modulate(tex, colour);
  if (t && t->sliced() && it.rotation == 0) {
    paintSliced(*t, frameRect(*t), dst, pixelsPerPicturePixel * map_.sy);
    return;
  }
  SDL_Rect src = t ? frameRect(*t) : SDL_Rect{0, 0, 1, 1};
  if (software_ && t && it.rotation == 0) {
    // The whole pixels SDL's software renderer would cover for dst.
    const SDL_Rect r{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                     static_cast<int>(dst.h)};
    if (r.w <= 0 || r.h <= 0) return;
    // The id is recovered from the position of t in textures_, so t has to point into that vector
    // and not at a copy.
    copyFrame(static_cast<PictureId>(t - textures_.data()), *t, src, r, it.flipX, it.flipY, colour);
    return;
  }
  int flip = (it.flipX ? SDL_FLIP_HORIZONTAL : 0) | (it.flipY ? SDL_FLIP_VERTICAL : 0);
  if (it.rotation == 0 && flip == 0) {
    SDL_RenderCopyF(renderer_, tex, &src, &dst);
    return;
  }
  // SDL wants the turning point relative to the top left corner of the destination, hence the
  // subtraction.
  SDL_FPoint o = map_.point(origin);
  SDL_FPoint centre{o.x - dst.x, o.y - dst.y};
  // Engine angles turn counter-clockwise with y up; SDL's turn clockwise with y down.
  SDL_RenderCopyExF(renderer_, tex, &src, &dst, -it.rotation, &centre, static_cast<SDL_RendererFlip>(flip));
}

// Draws a picture in nine parts so that its corners keep their size while the middle stretches.
// With insets of 4 picture pixels at 3 output pixels each, a width of 100 splits into 12, 76 and
// 12. The caller has already set the texture's colour.
void SdlPainter::paintSliced(const Texture& t, SDL_Rect src, SDL_FRect dst, float pixelSize) {
  pixelSize = std::max(pixelSize, 0.0f);
  // Source columns and rows: inset, middle, inset.
  int sx[4] = {src.x, src.x + t.slice[0], src.x + src.w - t.slice[2], src.x + src.w};
  int sy[4] = {src.y, src.y + t.slice[1], src.y + src.h - t.slice[3], src.y + src.h};
  float left = t.slice[0] * pixelSize, right = t.slice[2] * pixelSize;
  float top = t.slice[1] * pixelSize, bottom = t.slice[3] * pixelSize;
  // A destination smaller than both corners shares it between them.
  if (left + right > dst.w) {
    float k = dst.w / (left + right);
    left *= k, right *= k;
  }
  if (top + bottom > dst.h) {
    float k = dst.h / (top + bottom);
    top *= k, bottom *= k;
  }
  float dx[4] = {dst.x, dst.x + left, dst.x + dst.w - right, dst.x + dst.w};
  float dy[4] = {dst.y, dst.y + top, dst.y + dst.h - bottom, dst.y + dst.h};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      SDL_Rect s{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]};
      SDL_FRect d{dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]};
      if (s.w <= 0 || s.h <= 0 || d.w <= 0 || d.h <= 0) continue;
      SDL_RenderCopyF(renderer_, t.texture, &s, &d);
    }
  }
}

// Draws what has been collected and empties both buffers, keeping their memory. Whoever collects
// next can count on vertex numbers starting at 0.
void SdlPainter::flushGeometry(SDL_Texture* tex) {
  if (!indices_.empty())
    SDL_RenderGeometry(renderer_, tex, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                       static_cast<int>(indices_.size()));
  vertices_.clear();
  indices_.clear();
}

// Fills a rectangle with copies of a picture, tiling.x across and tiling.y up, shifted by
// textureOffset. Upright items are laid out here in whole output pixels; rotated ones go to
// paintRepeatingGeometry().
void SdlPainter::paintRepeating(const DrawList& list, const DrawItem& it) {
  const Texture* t = texture(it.picture);
  SDL_Color c = colourOf(it.tint);
  float tu = std::fabs(it.tiling.x), tv = std::fabs(it.tiling.y);
  // One more than the rounded-up tiling, because an offset can show a part of a cell at both ends:
  // a tiling of 2.5 by 1 counts as 4 times 2 cells.
  float cellsU = std::ceil(tu) + 1, cellsV = std::ceil(tv) + 1;
  if (!t || tu == 0 || tv == 0 || cellsU * cellsV > kMaxCells) {
    paintPicture(it, t, list.worldToPixel(it.rect), list.worldToPixel(it.origin), c, 1);
    return;
  }
  if (it.rotation != 0) {
    paintRepeatingGeometry(list, it, *t, c);
    return;
  }
  // A negative tiling mirrors the pattern, and together with the item's own flip it cancels out.
  bool flipX = it.flipX != (it.tiling.x < 0), flipY = it.flipY != (it.tiling.y < 0);
  const SDL_FRect d = map_.rect(list.worldToPixel(it.rect));
  // The pixels whose centres lie left of (above) x; every edge is computed
  // from its cell boundary alone, so neighbouring cells share it.
  auto edge = [](float x) { return static_cast<int>(std::ceil(x - 0.5f)); };
  const int x0 = edge(d.x), x1 = edge(d.x + d.w), y0 = edge(d.y), y1 = edge(d.y + d.h);
  if (x1 <= x0 || y1 <= y0) return;
  const SDL_Rect box{x0, y0, x1 - x0, y1 - y0};
  SDL_Rect visible = box;
  if (clipped_ && !SDL_IntersectRect(&box, &clip_, &visible)) return;
  // The cells at the border are drawn whole and stick out of the box, so the clip cuts them. It is
  // the overlap with the viewport's clip, since SDL holds one clip at a time.
  SDL_RenderSetClipRect(renderer_, &visible);

  // Cells are laid out unflipped, u to the right and v up from the bottom
  // edge, then mirrored inside the box when the item is flipped.
  const SDL_Rect src = frameRect(*t);
  const float u0 = it.textureOffset.x, u1 = u0 + tu, v0 = it.textureOffset.y, v1 = v0 + tv;
  const float cw = d.w / tu, ch = d.h / tv, bottomF = d.y + d.h;
  // Starts at the whole cell holding the offset. Across, with offset 0.25, tiling 2 and a box from
  // 0 to 100, cells are 50 wide and run from -13 to 37, 37 to 87 and 87 to 137; the clip keeps 0
  // to 100.
  for (float j = std::floor(v0); j < v1; j += 1) {
    int top = edge(bottomF - (j + 1 - v0) * ch), bottom = edge(bottomF - (j - v0) * ch);
    // Mirrors the cell's place within the box: with a box from 0 to 100, a cell from 0 to 30 moves
    // to 70 to 100. The exchange lets both ends be computed from the old values.
    if (flipY) top = y0 + y1 - std::exchange(bottom, y0 + y1 - top);
    // A cell so small that it covers no pixel centre has nothing to draw.
    if (bottom <= top) continue;
    for (float i = std::floor(u0); i < u1; i += 1) {
      int left = edge(d.x + (i - u0) * cw), right = edge(d.x + (i + 1 - u0) * cw);
      if (flipX) left = x0 + x1 - std::exchange(right, x0 + x1 - left);
      if (right <= left) continue;
      copyFrame(it.picture, *t, src, {left, top, right - left, bottom - top}, flipX, flipY, c);
    }
  }
  // Puts back the clip that paint() believes is set; otherwise the following items would be cut to
  // this box.
  if (clipped_)
    SDL_RenderSetClipRect(renderer_, &clip_);
  else
    SDL_RenderSetClipRect(renderer_, nullptr);
}

// Draws one frame into whole output pixels, from a ready-scaled copy when scaledFrame() has one
// and otherwise by letting SDL scale. The copy already contains the flips, so it goes out as it
// is.
void SdlPainter::copyFrame(PictureId id, const Texture& t, SDL_Rect src, const SDL_Rect& dst, bool flipX,
                           bool flipY, SDL_Color colour) {
  if (SDL_Texture* scaled = scaledFrame(id, t, src, dst.w, dst.h, flipX, flipY)) {
    modulate(scaled, colour);
    // With opaque pixels and full alpha, blending would give the same picture, so a plain copy
    // does.
    SDL_SetTextureBlendMode(scaled, t.opaque && colour.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderCopy(renderer_, scaled, nullptr, &dst);
    return;
  }
  modulate(t.texture, colour);
  const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
  if (flip == 0)
    SDL_RenderCopy(renderer_, t.texture, &src, &dst);
  else
    SDL_RenderCopyEx(renderer_, t.texture, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
}

// Finds or makes a copy of one frame at exactly w by h pixels, flips included. Null means that the
// caller should let SDL scale: with another renderer, when this paint's budget for new pixels is
// spent, or when the cache cannot make room. The returned texture belongs to the cache.
SDL_Texture* SdlPainter::scaledFrame(PictureId id, const Texture& t, SDL_Rect src, int w, int h, bool flipX,
                                     bool flipY) {
  if (!software_ || w <= 0 || h <= 0 || t.rgba.empty()) return nullptr;
  const int frame = t.height > 0 ? src.y / t.height : 0;
  if (scaled_.size() <= id) scaled_.resize(id + 1);
  std::vector<Scaled>& kept = scaled_[id];
  for (Scaled& k : kept)
    if (k.frame == frame && k.width == w && k.height == h && k.flipX == flipX && k.flipY == flipY) {
      // Marks the copy as used in this paint, which protects it from the eviction below and from
      // the next sweeps.
      k.lastUsed = paints_;
      return k.texture;
    }
  const long pixels = static_cast<long>(w) * h;
  // The limit per paint spreads the work when many sizes change at once, as in a resized window:
  // the frames left over are scaled by SDL now and get their copies in later paints.
  if (newPixels_ + pixels > kNewPixelsPerPaint || pixels > kMaxKeptPixels) return nullptr;
  // keptPixels_ is the sum of width times height over all kept copies, so each place that adds or
  // destroys one must adjust it. A single copy fits the limit by the check above, so evicting
  // enough others makes room.
  while (keptPixels_ + pixels > kMaxKeptPixels) {
    // The least recently used frame not painted in this paint goes.
    Scaled* oldest = nullptr;
    PictureId owner = 0;
    for (PictureId p = 0; p < scaled_.size(); ++p)
      for (Scaled& k : scaled_[p])
        if (k.lastUsed < paints_ && (!oldest || k.lastUsed < oldest->lastUsed)) oldest = &k, owner = p;
    // What remains is in use in this very paint; throwing it out would only mean making it again.
    if (!oldest) return nullptr;
    keptPixels_ -= static_cast<long>(oldest->width) * oldest->height;
    SDL_DestroyTexture(oldest->texture);
    *oldest = scaled_[owner].back();
    scaled_[owner].pop_back();
  }
  // Nearest neighbour: each output pixel takes the texel under its centre.
  scratch_.resize(static_cast<size_t>(pixels));
  for (int y = 0; y < h; ++y) {
    // Whole-number arithmetic for the centre of the output row: shrinking 8 rows to 4 picks rows
    // 1, 3, 5 and 7. The result stays below src.h, so no row past the frame is read.
    int sy = static_cast<int>((2LL * y + 1) * src.h / (2LL * h));
    if (flipY) sy = src.h - 1 - sy;
    const uint32_t* row = t.rgba.data() + static_cast<size_t>(src.y + sy) * t.width + src.x;
    uint32_t* out = scratch_.data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      int sx = static_cast<int>((2LL * x + 1) * src.w / (2LL * w));
      if (flipX) sx = src.w - 1 - sx;
      const uint32_t v = row[sx];               // 0xRRGGBBAA
      out[x] = (v >> 8) | ((v & 0xffu) << 24);  // 0xAARRGGBB
    }
  }
  // 0xAARRGGBB is also xRGB with the alpha byte ignored.
  const Uint32 format = t.opaque ? opaqueFormat_ : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
  SDL_Texture* tex = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!tex) return nullptr;
  SDL_UpdateTexture(tex, nullptr, scratch_.data(), w * 4);
  // kept is still valid here: eviction may have shortened this list, but scaled_ itself was not
  // resized since the reference was taken. The counters change only now, after the texture exists.
  kept.push_back({tex, frame, w, h, flipX, flipY, paints_});
  keptPixels_ += pixels;
  newPixels_ += pixels;
  return tex;
}

// Destroys all the scaled copies of one picture and takes their pixels off the total. An id that
// never had a copy is fine.
void SdlPainter::dropScaled(PictureId id) {
  if (id >= scaled_.size()) return;
  for (Scaled& k : scaled_[id]) {
    keptPixels_ -= static_cast<long>(k.width) * k.height;
    SDL_DestroyTexture(k.texture);
  }
  scaled_[id].clear();
}

// Begins a new paint and destroys copies unused for more than kKeepFrames paints. That clears out
// the sizes a growing or shrinking picture passed through.
void SdlPainter::sweepScaled() {
  ++paints_;
  newPixels_ = 0;
  for (std::vector<Scaled>& kept : scaled_)
    for (size_t i = 0; i < kept.size();) {
      if (paints_ - kept[i].lastUsed <= static_cast<uint64_t>(kKeepFrames)) {
        ++i;
        continue;
      }
      keptPixels_ -= static_cast<long>(kept[i].width) * kept[i].height;
      SDL_DestroyTexture(kept[i].texture);
      // The last copy fills the gap, and i stays where it is so that the moved one is checked too.
      kept[i] = kept.back();
      kept.pop_back();
    }
}

// The rotated form of paintRepeating(): one quad per cell, gathered and drawn in a single call.
// Partial cells are cut by shortening the quad and its texture range together, since a clip
// rectangle cannot follow a rotation.
void SdlPainter::paintRepeatingGeometry(const DrawList& list, const DrawItem& it, const Texture& tex,
                                        SDL_Color c) {
  const Texture* t = &tex;
  float tu = std::fabs(it.tiling.x), tv = std::fabs(it.tiling.y);
  bool flipX = it.flipX != (it.tiling.x < 0), flipY = it.flipY != (it.tiling.y < 0);
  SDL_Rect fr = frameRect(*t);
  float texW = static_cast<float>(t->width), texH = static_cast<float>(t->height * t->frames);
  // The current frame's share of the texture's height: frame 1 of 4 starts at 0.25 and is 0.25
  // high.
  float v0Frame = fr.y / texH, vFrame = fr.h / texH;

  // The corner at (s, t) of the rectangle, both 0..1 from the lower left, in output pixels.
  auto corner = [&](float s, float q) {
    // Mirroring moves the corners while the texture coordinates stay with them, so the cells'
    // places and their contents flip together.
    if (flipX) s = 1 - s;
    if (flipY) q = 1 - q;
    Vec2 p{it.rect.x + s * it.rect.w, it.rect.y + q * it.rect.h};
    if (it.rotation != 0) p = it.origin + rotated(p - it.origin, it.rotation);
    return map_.point(list.worldToPixel(p));
  };
  auto vertex = [&](float s, float q, float u, float v) {
    SDL_Vertex vx;
    vx.position = corner(s, q);
    vx.color = c;
    // Texture rows run from the top; v runs up from the bottom of the picture.
    vx.tex_coord = {u * (fr.w / texW), v0Frame + (1 - v) * vFrame};
    vertices_.push_back(vx);
  };

  float u0 = it.textureOffset.x, u1 = u0 + tu;
  float v0 = it.textureOffset.y, v1 = v0 + tv;
  for (float j = std::floor(v0); j < v1; j += 1) {
    float va = std::max(v0, j), vb = std::min(v1, j + 1);
    if (vb <= va) continue;
    float qa = (va - v0) / tv, qb = (vb - v0) / tv;
    for (float i = std::floor(u0); i < u1; i += 1) {
      // With tiling 2.5 and no offset, the third cell runs from 2 to 2.5: it takes the left half
      // of the picture and lies between 0.8 and 1 of the rectangle's width.
      float ua = std::max(u0, i), ub = std::min(u1, i + 1);
      if (ub <= ua) continue;
      float sa = (ua - u0) / tu, sb = (ub - u0) / tu;
      // All the cells share one vertex buffer, so each quad's indices count from its own first
      // vertex.
      int base = static_cast<int>(vertices_.size());
      vertex(sa, qa, ua - i, va - j);
      vertex(sb, qa, ub - i, va - j);
      vertex(sb, qb, ub - i, vb - j);
      vertex(sa, qb, ua - i, vb - j);
      for (int k : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + k);
    }
  }
  // The tint travels in the vertices here, so the texture's own modulation is set to neutral.
  modulate(t->texture, SDL_Color{255, 255, 255, 255});
  flushGeometry(t->texture);
}

// Draws a line as a rectangle around the stretch between its ends, both given in world units. A
// line without length is left out, which also keeps the division by len valid.
void SdlPainter::paintLine(const DrawList& list, const DrawItem& it) {
  Vec2 d = it.to - it.from;
  float len = d.length();
  if (len <= 0 || it.width <= 0) return;
  // Half the width, at right angles to the line: from (0, 0) to (10, 0) with width 2 this is (0,
  // 1), so the band reaches from -1 to 1.
  Vec2 n = Vec2{-d.y, d.x} * (it.width / 2 / len);
  const Texture* t = texture(it.picture);
  SDL_Color c = colourOf(it.tint);
  SDL_Rect fr = t ? frameRect(*t) : SDL_Rect{0, 0, 1, 1};
  float texH = t ? static_cast<float>(t->height * t->frames) : 1;
  float vTop = fr.y / texH, vBottom = (fr.y + fr.h) / texH;
  // The picture runs along the band: its left edge at `from`, its top on the left side.
  auto vertex = [&](Vec2 p, float u, float v) {
    SDL_Vertex vx;
    vx.position = map_.point(list.worldToPixel(p));
    vx.color = c;
    vx.tex_coord = {u, v};
    vertices_.push_back(vx);
  };
  vertex(it.from + n, 0, vTop);
  vertex(it.to + n, 1, vTop);
  vertex(it.to - n, 1, vBottom);
  vertex(it.from - n, 0, vBottom);
  // These indices count from 0, which holds because every collector ends in flushGeometry() and
  // leaves the buffers empty.
  for (int k : {0, 1, 2, 0, 2, 3}) indices_.push_back(k);
  SDL_Texture* tex = t ? t->texture : white_;
  modulate(tex, SDL_Color{255, 255, 255, 255});
  flushGeometry(tex);
}

// Eight copies of the white line in the outline's colour, around where the
// line goes: a ring of `width` pixels that the line then covers in its middle.
template <class Copy>
void SdlPainter::outlineAround(SDL_Texture* t, SDL_FRect dst, float width, SDL_Color colour, Copy&& copy) {
  modulate(t, colour);
  // About one over the square root of two, so the diagonal copies lie as far away as the straight
  // ones: for width 2 they move 1.41 each way. The texture keeps the outline's colour afterwards,
  // so the caller must set its own before drawing the line on top.
  const float d = width * 0.7071f;
  const SDL_FPoint offsets[8] = {{width, 0}, {-width, 0}, {0, width}, {0, -width},
                                 {d, d},     {-d, d},     {d, -d},    {-d, -d}};
  for (const SDL_FPoint& o : offsets) copy(SDL_FRect{dst.x + o.x, dst.y + o.y, dst.w, dst.h});
}

void SdlPainter::paintItemText(const DrawList& list, const DrawItem& it) {
  if (!text_) return;
  std::string_view s = list.text(it);
  if (s.empty()) return;
  bool world = it.layer == DrawLayer::World;
  Rect px = world ? list.worldToPixel(it.rect) : it.rect;
  float height = it.fontSize;
  if (world) {
    Rect wv = list.worldView();
    height *= wv.h > 0 ? list.viewportPixels().h / wv.h : 1;
  }
  // The line is asked for at its height in output pixels and drawn at the size it comes back with,
  // so the text is not stretched.
  const SdlTextCache::Line* line = text_->get(s, height * map_.sy);
  if (!line || !line->texture) return;
  SDL_FRect box = map_.rect(px);
  float w = static_cast<float>(line->width), h = static_cast<float>(line->height);
  float x = box.x;
  // Alignment places the line within the item's box across; upright it is centred. A line wider
  // than its box sticks out, as nothing shrinks it here.
  if (it.align == TextAlign::Center)
    x = box.x + (box.w - w) / 2;
  else if (it.align == TextAlign::Right)
    x = box.x + box.w - w;
  SDL_FRect dst{x, box.y + (box.h - h) / 2, w, h};
  SDL_FPoint o = map_.point(world ? list.worldToPixel(it.origin) : it.origin);
  // Relative to dst, and reused for the outline's shifted copies: each turns about an equally
  // shifted point, so the ring keeps its distance from the line at any angle.
  SDL_FPoint centre{o.x - dst.x, o.y - dst.y};
  auto copy = [&](SDL_FRect d) {
    if (it.rotation == 0)
      SDL_RenderCopyF(renderer_, line->texture, nullptr, &d);
    else
      SDL_RenderCopyExF(renderer_, line->texture, nullptr, &d, -it.rotation, &centre, SDL_FLIP_NONE);
  };
  // The outline grows with the text: a font of 2 units drawn 160 pixels high scales by 80, so an
  // outline of 0.05 units becomes 4 pixels, before the output's own scale.
  const float outline =
      it.outlineWidth * (height > 0 && it.fontSize > 0 ? height / it.fontSize : 0) * map_.sy;
  if (outline >= 0.5f && it.outlineColor.a > 0) {
    Color c = it.outlineColor;
    // A text that fades out takes its outline with it.
    c.a *= it.tint.a;
    outlineAround(line->texture, dst, outline, colourOf(c), copy);
  }
  modulate(line->texture, colourOf(it.tint));
  copy(dst);
}

// Draws text straight in output pixels with y down, apart from any draw list: neither map_ nor a
// rotation applies. The outline has a fixed dark colour and takes over the alpha of the text.
void SdlPainter::paintText(std::string_view text, SDL_FRect rect, float lineHeight, SDL_Color colour,
                           TextAlign align, float outline) {
  if (!text_) return;
  const SdlTextCache::Line* line = text_->get(text, lineHeight);
  if (!line || !line->texture) return;
  float w = static_cast<float>(line->width), h = static_cast<float>(line->height);
  float x = rect.x;
  if (align == TextAlign::Center)
    x = rect.x + (rect.w - w) / 2;
  else if (align == TextAlign::Right)
    x = rect.x + rect.w - w;
  SDL_FRect dst{x, rect.y + (rect.h - h) / 2, w, h};
  auto copy = [&](SDL_FRect d) { SDL_RenderCopyF(renderer_, line->texture, nullptr, &d); };
  if (outline >= 0.5f) outlineAround(line->texture, dst, outline, SDL_Color{13, 10, 26, colour.a}, copy);
  modulate(line->texture, colour);
  copy(dst);
}

// Stretches the current frame of a picture over a rectangle in output pixels, untinted and without
// slices. False means that there is no such picture and nothing was drawn, so the caller can draw
// something in its place.
bool SdlPainter::paintPicture(PictureId id, SDL_FRect rect, double gameSeconds) {
  const Texture* t = texture(id);
  if (!t) return false;
  seconds_ = gameSeconds;
  SDL_Rect src = frameRect(*t);
  modulate(t->texture, SDL_Color{255, 255, 255, 255});
  SDL_RenderCopyF(renderer_, t->texture, &src, &rect);
  return true;
}

}  // namespace rf
