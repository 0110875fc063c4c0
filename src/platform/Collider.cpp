/*
 * Turns collider settings into circles and convex polygons, and tells the physics link when a
 * collider appears, changes or goes. Activation registers the collider with its world's
 * PhysicsLink, and a non-null physics_ marks it as registered. The setters here store a value and
 * then ask for a rebuild, which is skipped while unregistered. The buildShape methods write parts,
 * already scaled, into a ShapeSink. Polygons that are concave or have more than 8 points are first
 * cut into triangles by the helpers at the top.
 */
#include "platform/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/Describe.h"
#include "platform/PhysicsLink.h"

namespace rf {

Collider::Collider() { fixtures_.reserve(4); }

RF_ABSTRACT_COMPONENT(Collider)
RF_COMPONENT(BoxCollider)
RF_COMPONENT(CircleCollider)
RF_COMPONENT(CapsuleCollider)
RF_COMPONENT(PolygonCollider)

namespace {

// Box2D's polygon skin: polygons are rounded by this much.
constexpr float kPolygonSkin = 0.01f;

Vec2 mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

void box(ShapeSink& out, Vec2 center, Vec2 half) {
  const Vec2 p[4] = {{center.x - half.x, center.y - half.y},
                     {center.x + half.x, center.y - half.y},
                     {center.x + half.x, center.y + half.y},
                     {center.x - half.x, center.y + half.y}};
  out.polygon(p, 4);
}

// Shoelace sum: twice the area, positive for counter-clockwise points and negative for clockwise.
// The default unit square gives 4 * 0.5 = 2.
float signedArea2(const std::vector<Vec2>& p) {
  float a = 0;
  for (size_t i = 0, n = p.size(); i < n; ++i) a += cross(p[i], p[(i + 1) % n]);
  return a;
}

// Compares the turn at each corner with the winding sign. Flat corners give 0 and pass.
bool isConvex(const std::vector<Vec2>& p, float orientation) {
  for (size_t i = 0, n = p.size(); i < n; ++i) {
    const Vec2 a = p[i], b = p[(i + 1) % n], c = p[(i + 2) % n];
    if (cross(b - a, c - b) * orientation < 0) return false;
  }
  return true;
}

// Inside or on the border: a point on the diagonal of a would-be ear blocks it.
bool insideTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c, float orientation) {
  // Multiplying by orientation turns the signs round for clockwise input, so one set of tests
  // serves both windings.
  return cross(b - a, p - a) * orientation >= 0 && cross(c - b, p - b) * orientation >= 0 &&
         cross(a - c, p - c) * orientation >= 0;
}

// Ear clipping of a simple polygon into triangles.
void triangulate(ShapeSink& out, std::vector<Vec2>& p, float orientation) {
  // Each pass erases exactly one point, as an ear or as a flat corner, so the loop ends even on
  // input that has no ear. A convex square loses one ear here and its last three points go out
  // below, two triangles in all.
  while (p.size() > 3) {
    const size_t n = p.size();
    bool clipped = false;
    for (size_t i = 0; i < n && !clipped; ++i) {
      const Vec2 a = p[(i + n - 1) % n], b = p[i], c = p[(i + 1) % n];
      if (cross(b - a, c - b) * orientation <= 0) continue;  // reflex or flat corner
      // Only a reflex corner can lie in an ear.
      bool empty = true;
      for (size_t j = 0; j < n && empty; ++j) {
        if (j == i || j == (i + 1) % n || j == (i + n - 1) % n) continue;
        const Vec2 q = p[j];
        if (cross(q - p[(j + n - 1) % n], p[(j + 1) % n] - q) * orientation > 0) continue;
        empty = !insideTriangle(q, a, b, c, orientation);
      }
      if (!empty) continue;
      const Vec2 t[3] = {a, b, c};
      out.polygon(t, 3);
      p.erase(p.begin() + static_cast<long>(i));
      clipped = true;
    }
    if (!clipped) {
      // Not simple, or only flat corners left: drop one flat corner and go on.
      size_t flat = 0;
      float best = INFINITY;
      for (size_t i = 0; i < n; ++i) {
        // Twice the area of the corner's triangle. The corner with the smallest value changes the
        // outline least, and it is dropped without output.
        const float c = std::fabs(cross(p[i] - p[(i + n - 1) % n], p[(i + 1) % n] - p[i]));
        if (c < best) best = c, flat = i;
      }
      p.erase(p.begin() + static_cast<long>(flat));
    }
  }
  if (p.size() == 3) out.polygon(p.data(), 3);
}

}  // namespace

// ---- Collider ----

void Collider::describe(TypeBuilder<Collider>& d) {
  d.field("isTrigger", &Collider::isTrigger_);
  d.field("oneWay", &Collider::oneWay_);
  d.field("offset", &Collider::offset_, -kMaxWorldExtent, kMaxWorldExtent);
  d.field("friction", &Collider::friction_);
  d.field("restitution", &Collider::restitution_);
}

Collider::~Collider() {
  // Covers destruction while still registered, so the link is told before the object's memory
  // goes.
  if (physics_) physics_->removeCollider(*this, true);
}

void Collider::onActivate() {
  // The guard keeps a collider that is already registered from being added twice.
  if (!physics_) PhysicsLink::of(gameObject().world()).addCollider(*this);
}

void Collider::onDeactivate() {
  if (physics_) physics_->removeCollider(*this, false);
}

Body* Collider::attachedBody() const {
  if (!physics_) return nullptr;
  // Until the next step attaches it, body_ does not yet name the owner, so the owner is looked up
  // from the object instead.
  if (pending_) return physics_->nearestLiveBody(gameObject());
  return body_;
}

void Collider::shapeChanged() {
  // Nothing is lost when unregistered: buildShape reads the current fields whenever the shape is
  // next built.
  if (physics_) physics_->rebuildCollider(*this);
}

void Collider::setTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  shapeChanged();
}

void Collider::setOffset(Vec2 offset) {
  offset_ = offset;
  shapeChanged();
}

void Collider::setFriction(float f) {
  friction_ = f;
  shapeChanged();
}

void Collider::setRestitution(float r) {
  restitution_ = r;
  shapeChanged();
}

// ---- shapes ----

void BoxCollider::describe(TypeBuilder<BoxCollider>& d) {
  d.base<Collider>();
  d.field("size", &BoxCollider::size_, 0, kMaxWorldExtent);
}

void BoxCollider::setSize(Vec2 s) {
  size_ = s;
  shapeChanged();
}

void BoxCollider::buildShape(ShapeSink& out, Vec2 scale) const {
  // A mirrored object has a negative scale, so extents use its absolute value while the offset
  // keeps the sign. Size (1, 1), offset (1, 0) and scale (-2, 1) give half extents (1, 0.5) around
  // (-2, 0).
  const Vec2 half = mul(size_, {std::fabs(scale.x), std::fabs(scale.y)}) * 0.5f;
  box(out, mul(offset(), scale), half);
}

void CircleCollider::describe(TypeBuilder<CircleCollider>& d) {
  d.base<Collider>();
  d.field("radius", &CircleCollider::radius_, 0, kMaxWorldExtent);
}

void CircleCollider::setRadius(float r) {
  radius_ = r;
  shapeChanged();
}

void CircleCollider::buildShape(ShapeSink& out, Vec2 scale) const {
  out.circle(mul(offset(), scale), radius_ * std::max(std::fabs(scale.x), std::fabs(scale.y)));
}

void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& d) {
  d.base<Collider>();
  d.field("size", &CapsuleCollider::size_, 0, kMaxWorldExtent);
  d.enumField("direction", &CapsuleCollider::direction_,
              {{"vertical", CapsuleDirection::Vertical}, {"horizontal", CapsuleDirection::Horizontal}});
}

void CapsuleCollider::setSize(Vec2 s) {
  size_ = s;
  shapeChanged();
}

void CapsuleCollider::setDirection(CapsuleDirection d) {
  direction_ = d;
  shapeChanged();
}

void CapsuleCollider::buildShape(ShapeSink& out, Vec2 scale) const {
  const Vec2 s = mul(size_, {std::fabs(scale.x), std::fabs(scale.y)});
  const Vec2 c = mul(offset(), scale);
  const bool vertical = direction_ == CapsuleDirection::Vertical;
  // The default size (0.5, 1) at scale 1 gives r = 0.25 and half = 0.25: circles at y = 0.25 and
  // -0.25, reaching exactly from -0.5 to 0.5.
  const float r = (vertical ? s.x : s.y) * 0.5f;
  const float half = (vertical ? s.y : s.x) * 0.5f - r;  // centre to each end circle's centre
  if (half <= 0) {
    out.circle(c, r);
    return;
  }
  const Vec2 axis = vertical ? Vec2{0, half} : Vec2{half, 0};
  out.circle(c + axis, r);
  out.circle(c - axis, r);
  // The box between the circle centres, thinned by the polygon skin so that
  // its rounded sides line up with the circles instead of sticking out.
  const float across = r - kPolygonSkin;
  // With a radius of 0.02 or less the thinned box would be no wider than the skin, so only the two
  // circles remain.
  if (across > kPolygonSkin) box(out, c, vertical ? Vec2{across, half} : Vec2{half, across});
}

void PolygonCollider::describe(TypeBuilder<PolygonCollider>& d) {
  d.base<Collider>();
  d.field("points", &PolygonCollider::points_);
}

void PolygonCollider::setPoints(std::vector<Vec2> points) {
  points_ = std::move(points);
  shapeChanged();
}

void PolygonCollider::buildShape(ShapeSink& out, Vec2 scale) const {
  // Scratch kept between builds: pooled objects switch on again without
  // touching the heap.
  static std::vector<Vec2> p;
  p.clear();
  for (Vec2 q : points_) {
    const Vec2 v = mul(q + offset(), scale);
    // Near-equal neighbours would make edges of almost no length. The loop below does the same for
    // a last point that repeats the first.
    if (p.empty() || (v - p.back()).length() > 1e-5f) p.push_back(v);
  }
  while (p.size() > 1 && (p.front() - p.back()).length() <= 1e-5f) p.pop_back();
  if (p.size() < 3) return;
  // Measured after scaling because a negative scale on one axis reverses the winding.
  const float area2 = signedArea2(p);
  if (area2 == 0) return;
  const float orientation = area2 > 0 ? 1.0f : -1.0f;
  // ShapeSink takes at most 8 points per polygon, so even a convex outline with 9 is triangulated.
  if (p.size() <= 8 && isConvex(p, orientation)) {
    out.polygon(p.data(), static_cast<int>(p.size()));
    return;
  }
  triangulate(out, p, orientation);
}

}  // namespace rf
