/*
 * Converts between the list's coordinate spaces and turns stored text ranges into views.
 */
#include "platform/DrawList.h"

#include <algorithm>

namespace rf {

UiCanvas UiCanvas::fit(Rect pixels) {
  UiCanvas c;
  c.pixels = pixels;
  // The smaller ratio keeps the whole reference area inside the viewport: 1280 × 1024 gives
  // min(0.667, 0.948) = 0.667, so size() is 1920 × 1536.
  float s = std::min(pixels.w / kReferenceWidth, pixels.h / kReferenceHeight);
  // An empty viewport would give 0, and size() divides by scale.
  c.scale = s > 0 ? s : 1;
  return c;
}

Vec2 UiCanvas::size() const { return {pixels.w / scale, pixels.h / scale}; }

Vec2 UiCanvas::toScreen(Vec2 r) const { return {pixels.x + r.x * scale, pixels.y + r.y * scale}; }

std::string_view DrawList::text(const DrawItem& item) const {
  if (item.kind != DrawKind::Text || item.textBegin + item.textSize > text_.size()) return {};
  return {text_.data() + item.textBegin, item.textSize};
}

Vec2 DrawList::worldToPixel(Vec2 w) const {
  const Rect& v = worldView_;
  const Rect& p = viewportPixels_;
  // An empty view, as without a camera, maps every point to the viewport's centre.
  if (v.w <= 0 || v.h <= 0) return {p.x + p.w / 2, p.y + p.h / 2};
  return {p.x + (w.x - v.x) / v.w * p.w, p.y + (w.y - v.y) / v.h * p.h};
}

Rect DrawList::worldToPixel(Rect r) const {
  Vec2 a = worldToPixel(Vec2{r.x, r.y});
  Vec2 b = worldToPixel(Vec2{r.x + r.w, r.y + r.h});
  return {a.x, a.y, b.x - a.x, b.y - a.y};
}

}  // namespace rf
