#include "platform/Physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/Body.h"
#include "platform/Collider.h"
#include "platform/DataFile.h"
#include "platform/HingeJoint.h"
#include "platform/JsonReader.h"
#include "platform/World.h"

namespace rf {

namespace {

// Bit b of gLayerMasks[a]: layers a and b collide.
uint32_t gLayerMasks[32] = {
    kAllLayers, kAllLayers, kAllLayers, kAllLayers, kAllLayers, kAllLayers, kAllLayers, kAllLayers,
    kAllLayers, kAllLayers, kAllLayers, kAllLayers, kAllLayers, kAllLayers, kAllLayers, kAllLayers,
    kAllLayers, kAllLayers, kAllLayers, kAllLayers, kAllLayers, kAllLayers, kAllLayers, kAllLayers,
    kAllLayers, kAllLayers, kAllLayers, kAllLayers, kAllLayers, kAllLayers, kAllLayers, kAllLayers};

constexpr float kRadPerDeg = 3.14159265358979323846f / 180.0f;
constexpr float kDegPerRad = 180.0f / 3.14159265358979323846f;
// A contact normal at least this upright counts as standing on flat ground
// (about 1.1 degrees).
constexpr float kFlatNormalY = 0.9998f;
// A contact normal at least this upright supports a body for the rest rule
// (45 degrees); also the widest arrival on a one-way collider.
constexpr float kSupportNormalY = 0.7071f;
// How deep (m) beyond a step's fall a body may be in a one-way collider when
// it begins to touch it and still count as arriving from above.
constexpr float kOneWayDepth = 0.05f;

b2Vec2 toB2(Vec2 v) { return b2Vec2(v.x, v.y); }
Vec2 fromB2(const b2Vec2& v) { return {v.x, v.y}; }

uint32_t keyOf(HandleId h) { return h.index; }

Collider* colliderOf(const b2Fixture* f) {
  return reinterpret_cast<Collider*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

bool isAlive(HandleId id, const Component* c) { return handles().resolve(id) == static_cast<const void*>(c); }

bool nearlyEqual(float a, float b) { return std::fabs(a - b) <= 4e-6f * std::max(1.0f, std::fabs(a)); }

bool sameAngle(float a, float b) {
  return std::fabs(std::remainder(a - b, 2.0f * 3.14159265358979323846f)) <= 1e-5f;
}

// A word at a time: the shape key is computed whenever a collider's transform
// changed, which for a runner is every step.
struct Hash {
  uint64_t h = 1469598103934665603ull;
  void word(uint64_t w) {
    h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  void add(float f) {
    if (f == 0) f = 0;  // -0 and +0 hash alike
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    word(bits);
  }
  void add(const void* p) { word(reinterpret_cast<uintptr_t>(p)); }
};

// The normal of a contact pointing from the other fixture toward `mover`.
b2Vec2 normalToward(b2Contact* c, const b2WorldManifold& wm, const b2Body* mover) {
  return c->GetFixtureA()->GetBody() == mover ? -wm.normal : wm.normal;
}

bool contactLayersCollide(b2Contact* c) {
  return layerCollides(colliderOf(c->GetFixtureA())->gameObject().layer(),
                       colliderOf(c->GetFixtureB())->gameObject().layer());
}

// The seam rule (see Physics.h): is `c` the corner of a surface flush with the
// flat ground that `mover` stands on?
template <class Passing>
bool isSeamContact(b2Contact* c, const b2Body* mover, const std::vector<Passing>& passing) {
  const int np = c->GetManifold()->pointCount;
  if (np == 0) return false;
  b2WorldManifold wm;
  c->GetWorldManifold(&wm);
  const float ny = normalToward(c, wm, mover).y;
  if (ny < -0.1f || ny >= 1.0f) return false;  // ceilings, and contacts that are flat already
  bool found = false;
  float bestNy = kFlatNormalY, height = 0;
  for (const b2ContactEdge* e = mover->GetContactList(); e; e = e->next) {
    b2Contact* s = e->contact;
    if (s == c || !s->IsTouching()) continue;
    if (std::any_of(passing.begin(), passing.end(), [s](const Passing& p) { return p.contact == s; }))
      continue;
    const int sp = s->GetManifold()->pointCount;
    if (sp == 0 || !contactLayersCollide(s)) continue;
    b2WorldManifold sm;
    s->GetWorldManifold(&sm);
    const float sny = normalToward(s, sm, mover).y;
    if (sny < bestNy || (found && sny == bestNy)) continue;
    found = true;
    bestNy = sny;
    height = sm.points[0].y;
    for (int i = 1; i < sp; ++i) height = std::max(height, sm.points[i].y);
  }
  if (!found || ny >= bestNy) return false;
  for (int i = 0; i < np; ++i)
    if (std::fabs(wm.points[i].y - height) > kSeamTolerance) return false;
  return true;
}

// The one-way judgement (see Collider.h): does the other fixture of `c`, which
// has just begun to touch the one-way fixture `platform`, come down onto it
// from above? dt is the step, which bounds how deep an arrival can be.
bool arrivesFromAbove(b2Contact* c, const b2Fixture* platform, float dt) {
  const int np = c->GetManifold()->pointCount;
  if (np == 0) return false;
  b2WorldManifold wm;
  c->GetWorldManifold(&wm);
  const bool platformIsA = c->GetFixtureA() == platform;
  const b2Vec2 n = platformIsA ? wm.normal : -wm.normal;  // from the platform toward the other
  const float angle = colliderOf(platform)->transform().rotation() * kRadPerDeg;
  const b2Vec2 up(-std::sin(angle), std::cos(angle));
  if (b2Dot(n, up) < kSupportNormalY) return false;
  const b2Body* own = platform->GetBody();
  const b2Body* other = (platformIsA ? c->GetFixtureB() : c->GetFixtureA())->GetBody();
  float rising = -INFINITY, falling = 0, deepest = 0;
  for (int i = 0; i < np; ++i) {
    const b2Vec2 v = other->GetLinearVelocityFromWorldPoint(wm.points[i]) -
                     own->GetLinearVelocityFromWorldPoint(wm.points[i]);
    const float vn = b2Dot(v, up);
    rising = std::max(rising, vn);
    falling = std::max(falling, -vn);
    deepest = std::min(deepest, wm.separations[i]);
  }
  if (rising > kRestSpeed) return false;
  return -deepest <= falling * dt + kOneWayDepth;
}

b2BodyType toB2(BodyType t) {
  switch (t) {
    case BodyType::Dynamic:
      return b2_dynamicBody;
    case BodyType::Kinematic:
      return b2_kinematicBody;
    case BodyType::Static:
      return b2_staticBody;
  }
  return b2_dynamicBody;
}

constexpr unsigned kContactBits[3] = {kHookContactEnter, kHookContactStay, kHookContactLeave};

}  // namespace

// The contact hooks of any component of c's object. Components are only ever
// added, so the count of components tells whether the cached bits still hold.
unsigned Physics::contactHooks(Collider& c) {
  const auto& comps = c.gameObject().components();
  if (c.hookCount_ != comps.size()) {
    unsigned bits = 0;
    for (const auto& comp : comps) bits |= comp->type().hooks;
    c.objectHooks_ = bits;
    c.hookCount_ = comps.size();
  }
  return c.objectHooks_;
}

// kind: 0 enter, 1 stay, 2 leave. Only components that override that hook are
// called; the others would run Component's empty one.
void Physics::callContact(int kind, Collider& self, Collider& other) {
  const unsigned bit = kContactBits[kind];
  if (!(contactHooks(self) & bit)) return;
  GameObject& o = self.gameObject();
  // By index: a handler may add components to this object.
  for (size_t i = 0; i < o.components().size(); ++i) {
    Component* comp = o.components()[i].get();
    if (!(comp->type().hooks & bit)) continue;  // colliders, sprites, ...
    if (kind == 0)
      comp->onContactEnter(other);
    else if (kind == 1)
      comp->onContactStay(other);
    else
      comp->onContactLeave(other);
  }
}

// ---- the layer table ----

void setLayerCollision(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  if (collide) {
    gLayerMasks[a] |= 1u << b;
    gLayerMasks[b] |= 1u << a;
  } else {
    gLayerMasks[a] &= ~(1u << b);
    gLayerMasks[b] &= ~(1u << a);
  }
}

bool layerCollides(int a, int b) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (gLayerMasks[a] >> b) & 1u;
}

void resetLayerCollisions() {
  for (auto& m : gLayerMasks) m = kAllLayers;
}

RF_SYSTEM(SystemOrder::Physics, [](World& w) { return std::make_unique<Physics>(w); })

// The scene section "layerCollisions": {"ignore": [[a, b], ...]}. Each load
// of a scene switches the listed pairs off; other pairs keep their state.
static const bool rf_layer_section =
    registerSceneSection("layerCollisions", [](World&, const nlohmann::json& j, LoadContext& ctx) {
      if (!j.is_object()) return ctx.error("expected {\"ignore\": [[a, b], ...]}");
      for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "ignore") return ctx.error(it.key() + ": " + unknownKeyMessage({"ignore"}));
      auto ignore = j.find("ignore");
      if (ignore == j.end()) return;
      if (!ignore->is_array()) return ctx.error("ignore: expected a list of [a, b] layer pairs");
      std::vector<std::pair<int, int>> pairs;
      for (size_t i = 0; i < ignore->size(); ++i) {
        const nlohmann::json& p = (*ignore)[i];
        auto isLayer = [](const nlohmann::json& v) {
          long long layer = 0;
          return integerProblem(v, 0, 31, layer).empty();
        };
        if (!p.is_array() || p.size() != 2 || !isLayer(p[0]) || !isLayer(p[1]))
          return ctx.error("ignore[" + std::to_string(i) + "]: expected [a, b] with layers 0..31, got " +
                           p.dump());
        pairs.emplace_back(p[0].get<int>(), p[1].get<int>());
      }
      for (auto [a, b] : pairs) setLayerCollision(a, b, false);
    });

// ---- Box2D callbacks ----

class Physics::Callbacks final : public b2ContactFilter,
                                 public b2ContactListener,
                                 public b2DestructionListener {
 public:
  explicit Callbacks(Physics& p) : physics_(p) {}

  // Trigger areas never make Box2D contacts: the engine finds their overlaps
  // itself. Layer pairs are decided in PreSolve, so that switching a pair
  // back on acts on contacts that already exist.
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override { return !a->IsSensor() && !b->IsSensor(); }

  // One-way colliders: a contact judged not to arrive from above (or touching
  // while its layer pair is off) passes until the two stop touching.
  void PreSolve(b2Contact* c, const b2Manifold* old) override {
    b2Fixture* fa = c->GetFixtureA();
    b2Fixture* fb = c->GetFixtureB();
    b2Fixture* platform = colliderOf(fa)->oneWay_ ? fa : colliderOf(fb)->oneWay_ ? fb : nullptr;
    if (!contactLayersCollide(c)) {
      c->SetEnabled(false);
      if (platform) physics_.notePassing(c);
      return;
    }
    if (platform) {
      const bool passing =
          physics_.isPassing(c) || (old->pointCount == 0 && !arrivesFromAbove(c, platform, physics_.stepDt_));
      if (passing) {
        physics_.notePassing(c);
        c->SetEnabled(false);
        return;
      }
    }
    const b2Body* a = fa->GetBody();
    const b2Body* b = fb->GetBody();
    if ((b->GetType() == b2_dynamicBody && isSeamContact(c, b, physics_.passing_)) ||
        (a->GetType() == b2_dynamicBody && isSeamContact(c, a, physics_.passing_)))
      c->SetEnabled(false);
  }

  void EndContact(b2Contact* c) override { physics_.forgetPassing(c); }

  // A body went away with a joint still on it: the hinge waits for it to come back.
  void SayGoodbye(b2Joint* joint) override {
    auto* h = reinterpret_cast<HingeJoint*>(joint->GetUserData().pointer);
    if (h && h->joint_ == joint) {
      h->joint_ = nullptr;
      physics_.hingesPending_ = true;
    }
  }
  void SayGoodbye(b2Fixture*) override {}

 private:
  Physics& physics_;
};

// Turns a collider's convex parts into fixtures on its holder.
class Physics::FixtureBuilder final : public ShapeSink {
 public:
  FixtureBuilder(Physics& p, Collider& c, const b2Transform& rel) : physics_(p), c_(c), rel_(rel) {}

  void circle(Vec2 center, float radius) override {
    if (!(radius >= b2_linearSlop)) return;
    b2CircleShape s;
    s.m_p = b2Mul(rel_, toB2(center));
    s.m_radius = radius;
    add(s);
  }

  void polygon(const Vec2* points, int count) override {
    if (count < 3 || count > b2_maxPolygonVertices) return;
    b2Vec2 v[b2_maxPolygonVertices];
    int m = 0;
    for (int i = 0; i < count; ++i) {
      b2Vec2 p = b2Mul(rel_, toB2(points[i]));
      bool weld = false;
      for (int j = 0; j < m && !weld; ++j) weld = b2DistanceSquared(p, v[j]) < b2_linearSlop * b2_linearSlop;
      if (!weld) v[m++] = p;
    }
    if (m < 3) return;
    float area2 = 0;
    for (int i = 1; i + 1 < m; ++i) area2 += b2Cross(v[i] - v[0], v[i + 1] - v[0]);
    if (!(std::fabs(area2) * 0.5f >= b2_linearSlop * b2_linearSlop)) return;
    b2PolygonShape s;
    s.Set(v, m);
    add(s);
  }

 private:
  void add(const b2Shape& shape) {
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.friction = c_.friction_;
    fd.restitution = c_.restitution_;
    fd.isSensor = c_.isTrigger_;
    // Triggers weigh nothing; solid parts get a density that Body::mass
    // rescales anyway.
    fd.density = c_.isTrigger_ ? 0.0f : 1.0f;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(&c_);
    b2Fixture* f = c_.holder_->CreateFixture(&fd);
    c_.fixtures_.push_back(f);
    physics_.noteFixture(c_, f);
  }

  Physics& physics_;
  Collider& c_;
  b2Transform rel_;
};

namespace {

// A fixture as the overlap test sees it: most trigger shapes are circles or
// boxes aligned with the axes, which have exact tests cheaper than GJK.
struct Simple {
  enum Kind { Circle, Box, Other } kind = Other;
  b2Vec2 center;
  float radius = 0;
  b2Vec2 lower, upper;  // of a box, skin included
};

Simple simplify(b2Fixture* f) {
  Simple out;
  const b2Shape* s = f->GetShape();
  const b2Transform& xf = f->GetBody()->GetTransform();
  if (s->GetType() == b2Shape::e_circle) {
    auto* c = static_cast<const b2CircleShape*>(s);
    out.kind = Simple::Circle;
    out.center = b2Mul(xf, c->m_p);
    out.radius = c->m_radius;
  } else if (s->GetType() == b2Shape::e_polygon && xf.q.s == 0 && xf.q.c == 1) {
    auto* p = static_cast<const b2PolygonShape*>(s);
    if (p->m_count != 4) return out;
    for (int i = 0; i < 4; ++i)
      if (p->m_normals[i].x != 0 && p->m_normals[i].y != 0) return out;
    out.kind = Simple::Box;
    out.lower = out.upper = p->m_vertices[0];
    for (int i = 1; i < 4; ++i) {
      out.lower = b2Min(out.lower, p->m_vertices[i]);
      out.upper = b2Max(out.upper, p->m_vertices[i]);
    }
    const b2Vec2 skin(p->m_radius, p->m_radius);
    out.lower = out.lower + xf.p - skin;
    out.upper = out.upper + xf.p + skin;
  }
  return out;
}

bool boxMeetsCircle(const Simple& b, const Simple& c) {
  const b2Vec2 nearest = b2Clamp(c.center, b.lower, b.upper);
  return b2DistanceSquared(nearest, c.center) < c.radius * c.radius;
}

// Do two fixtures overlap now? Their skins count, as in Box2D's own tests.
bool fixturesOverlap(b2Fixture* a, const Simple& sa, b2Fixture* b, const Simple& sb) {
  if (sa.kind == Simple::Circle && sb.kind == Simple::Circle) {
    const float r = sa.radius + sb.radius;
    return b2DistanceSquared(sa.center, sb.center) < r * r;
  }
  if (sa.kind == Simple::Box && sb.kind == Simple::Box)
    return sa.lower.x < sb.upper.x && sb.lower.x < sa.upper.x && sa.lower.y < sb.upper.y &&
           sb.lower.y < sa.upper.y;
  if (sa.kind == Simple::Box && sb.kind == Simple::Circle) return boxMeetsCircle(sa, sb);
  if (sa.kind == Simple::Circle && sb.kind == Simple::Box) return boxMeetsCircle(sb, sa);
  return b2TestOverlap(a->GetShape(), 0, b->GetShape(), 0, a->GetBody()->GetTransform(),
                       b->GetBody()->GetTransform());
}

// The proxy of a fixture's only child (circles and polygons have one): Box2D
// keeps it in the fixture, its bounds first.
int32 proxyIdOf(const b2Fixture* f) {
  static_assert(offsetof(b2FixtureProxy, aabb) == 0);
  return reinterpret_cast<const b2FixtureProxy*>(&f->GetAABB(0))->proxyId;
}

}  // namespace

struct Physics::ProxyRecord {
  Collider* collider = nullptr;  // null: no live proxy has this id
  b2Fixture* fixture = nullptr;
  HandleId id;                 // collider->handleId()
  uint32_t object = 0;         // keyOf(its object's handleId())
  const Body* body = nullptr;  // the owner; null for the static world
  uint32_t key = 0;            // keyOf(collider->handleId())
  int layer = 0;
  bool trigger = false;
  // A static-world collider moves only when the engine teleports it, so its
  // bounds and shape are kept here; a Body's fixtures move every step and are
  // read from Box2D.
  bool fixed = false;
  b2AABB aabb;
  Simple shape;
};

void Physics::noteFixture(Collider& c, b2Fixture* f) {
  const int32 id = proxyIdOf(f);
  if (static_cast<size_t>(id) >= records_.size()) records_.resize(static_cast<size_t>(id) + 1);
  ProxyRecord& r = records_[static_cast<size_t>(id)];
  r.collider = &c;
  r.fixture = f;
  r.body = c.body_;
  r.key = keyOf(c.handleId());
  r.object = keyOf(c.gameObject().handleId());
  r.id = c.handleId();
  r.layer = c.layer_ = c.gameObject().layer();
  r.trigger = c.isTrigger_;
  r.fixed = c.body_ == nullptr;
  r.aabb = f->GetAABB(0);
  r.shape = simplify(f);
}

// Brings the records of c's fixtures up to date with its layer and, when
// placement is set, with where its static holder now stands.
void Physics::refreshRecords(Collider& c, bool placement) {
  for (b2Fixture* f : c.fixtures_) {
    ProxyRecord& r = records_[static_cast<size_t>(proxyIdOf(f))];
    r.layer = c.layer_;
    if (placement) {
      r.aabb = f->GetAABB(0);
      r.shape = simplify(f);
    }
  }
}

bool Physics::proxyRecordsHold() const {
  size_t live = 0;
  for (const Collider* c : colliders_) {
    for (b2Fixture* f : c->fixtures_) {
      const int32 id = proxyIdOf(f);
      if (id < 0 || static_cast<size_t>(id) >= records_.size()) return false;
      const ProxyRecord& r = records_[static_cast<size_t>(id)];
      const Simple now = simplify(f);
      const b2AABB& box = f->GetAABB(0);
      const bool same = r.collider == c && r.fixture == f && r.body == c->body_ &&
                        r.key == keyOf(c->handleId()) && r.layer == c->gameObject().layer() &&
                        r.trigger == c->isTrigger_ && r.fixed == (c->body_ == nullptr);
      if (!same) return false;
      if (r.fixed) {
        // A shape sets only the fields of its kind.
        const Simple& k = r.shape;
        if (k.kind != now.kind || r.aabb.lowerBound != box.lowerBound || r.aabb.upperBound != box.upperBound)
          return false;
        if (k.kind == Simple::Circle && (k.center != now.center || k.radius != now.radius)) return false;
        if (k.kind == Simple::Box && (k.lower != now.lower || k.upper != now.upper)) return false;
      }
      ++live;
    }
  }
  size_t recorded = 0;
  for (const ProxyRecord& r : records_) recorded += r.collider != nullptr;
  return recorded == live;
}

// Collects the pairs of one fixture of a collider that belongs to a Body.
// Every pair that counts has such a side, so colliders of the static world
// never need to look themselves.
class Physics::OverlapQuery final {
 public:
  explicit OverlapQuery(Physics& physics)
      : physics_(physics),
        broadPhase_(physics.world_->GetContactManager().m_broadPhase),
        records_(physics.records_) {}

  // All pairs of one collider of a Body. Up to kParts fixtures (a capsule has
  // three) go in one tree query over their common bounds.
  void collect(Collider& self) {
    self_ = &self;
    selfObject_ = keyOf(self.gameObject().handleId());
    selfId_ = self.handleId();
    selfBody_ = self.body_;
    selfTrigger_ = self.isTrigger_;
    selfKey_ = keyOf(self.handleId());
    selfLayer_ = self.gameObject().layer();
    const size_t n = self.fixtures_.size();
    if (n == 0) return;
    if (n > kParts) {
      for (b2Fixture* f : self.fixtures_) {
        setParts(&f, 1);
        run();
      }
      return;
    }
    setParts(self.fixtures_.data(), n);
    run();
  }

  // Straight on the broad phase: the tree query is a template, so this
  // skips two indirect calls per candidate. Each candidate is judged from its
  // record first; only a Body's fixture, which moves, is read from Box2D.
  bool QueryCallback(int32 proxyId) {
    const ProxyRecord& r = records_[static_cast<size_t>(proxyId)];
    if (r.fixed) {
      if (b2TestOverlap(bounds_, r.aabb) && counts(r)) test(r, r.aabb, r.shape);
      return true;
    }
    const b2AABB& box = static_cast<b2FixtureProxy*>(broadPhase_.GetUserData(proxyId))->aabb;
    if (b2TestOverlap(bounds_, box) && counts(r)) test(r, box, simplify(r.fixture));
    return true;
  }

 private:
  static constexpr size_t kParts = 4;

  void setParts(b2Fixture* const* f, size_t n) {
    count_ = n;
    for (size_t i = 0; i < n; ++i) {
      parts_[i] = f[i];
      aabbs_[i] = f[i]->GetAABB(0);
      simple_[i] = simplify(f[i]);
      if (i == 0)
        bounds_ = aabbs_[0];
      else
        bounds_.Combine(aabbs_[i]);
    }
  }
  void run() { broadPhase_.Query(this, bounds_); }

  bool counts(const ProxyRecord& r) const {
    if (r.body == selfBody_) return false;  // itself, or the same body
    if (!selfTrigger_ && !r.trigger) return false;
    if (r.body && r.key < selfKey_) return false;  // that side finds this pair
    return layerCollides(selfLayer_, r.layer);
  }

  void test(const ProxyRecord& r, const b2AABB& gBox, const Simple& sg) {
    bool touching = false;
    for (size_t i = 0; i < count_ && !touching; ++i)
      touching = b2TestOverlap(aabbs_[i], gBox) && fixturesOverlap(parts_[i], simple_[i], r.fixture, sg);
    if (touching) physics_.notePair(self_, selfObject_, selfId_, r.collider, r.object, r.id);
  }

  Physics& physics_;
  const b2BroadPhase& broadPhase_;
  const std::vector<ProxyRecord>& records_;
  Collider* self_ = nullptr;
  uint32_t selfObject_ = 0;
  HandleId selfId_;
  const Body* selfBody_ = nullptr;
  bool selfTrigger_ = false;
  uint32_t selfKey_ = 0;
  int selfLayer_ = 0;
  size_t count_ = 0;
  b2Fixture* parts_[kParts] = {};
  b2AABB aabbs_[kParts];
  Simple simple_[kParts];
  b2AABB bounds_;
};

namespace {

class ClosestRay final : public b2RayCastCallback {
 public:
  explicit ClosestRay(uint32_t mask) : mask_(mask) {}
  float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
    Collider* c = colliderOf(f);
    if (!((mask_ >> c->gameObject().layer()) & 1u)) return -1;
    collider = c;
    this->point = point;
    this->normal = normal;
    this->fraction = fraction;
    return fraction;
  }
  Collider* collider = nullptr;
  b2Vec2 point, normal;
  float fraction = 0;

 private:
  uint32_t mask_;
};

class ContainsPoint final : public b2QueryCallback {
 public:
  ContainsPoint(b2Vec2 p, uint32_t mask) : p_(p), mask_(mask) {}
  bool ReportFixture(b2Fixture* f) override {
    Collider* c = colliderOf(f);
    if (!((mask_ >> c->gameObject().layer()) & 1u) || !f->TestPoint(p_)) return true;
    if (!collider || keyOf(c->handleId()) < keyOf(collider->handleId())) collider = c;
    return true;
  }
  Collider* collider = nullptr;

 private:
  b2Vec2 p_;
  uint32_t mask_;
};

}  // namespace

// ---- the system ----

Physics::Physics(World& world) : owner_(world), callbacks_(std::make_unique<Callbacks>(*this)) {
  world_ = std::make_unique<b2World>(b2Vec2(0.0f, -9.81f));
  world_->SetAllowSleeping(false);  // see Physics.h
  growBroadPhaseBuffers();
  world_->SetContactFilter(callbacks_.get());
  world_->SetContactListener(callbacks_.get());
  world_->SetDestructionListener(callbacks_.get());
  events_.reserve(512);
  passing_.reserve(32);
  pairs_.reserve(256);
  records_.reserve(1024);
}

// Box2D's broad phase grows its buffer of moved proxies and its buffer of
// candidate pairs on demand, in the middle of a step. Both are grown here, in
// the empty world, to kBroadPhaseRoom entries: two static boxes, the second
// touched that many times (each touch buffers a move, and each buffered move
// of it finds the first box, one candidate pair), one step of no time to pair
// them (two static bodies make no contact, and a step of 0 s moves nothing and
// leaves the solver's history as it was), then both go, the second first. The
// dynamic tree ends exactly as it began: no proxy, its free nodes in their
// first order, so proxy ids (which decide the side A of every Box2D contact)
// come out as they would have.
void Physics::growBroadPhaseBuffers() {
  constexpr int kBroadPhaseRoom = 1024;
  b2BodyDef bd;
  b2Body* first = world_->CreateBody(&bd);
  b2Body* second = world_->CreateBody(&bd);
  b2PolygonShape box;
  box.SetAsBox(1, 1);
  first->CreateFixture(&box, 0);
  b2Fixture* touched = second->CreateFixture(&box, 0);
  for (int i = 0; i < kBroadPhaseRoom; ++i) touched->Refilter();
  world_->Step(0, 8, 3);
  world_->DestroyBody(second);
  world_->DestroyBody(first);
}

Physics::~Physics() {
  for (Body* b : bodies_) {
    b->physics_ = nullptr;
    b->body_ = nullptr;
    b->index_ = -1;
    b->colliders_.clear();
  }
  for (Collider* c : colliders_) {
    c->physics_ = nullptr;
    c->index_ = -1;
    c->pending_ = false;
    c->body_ = nullptr;
    c->holder_ = nullptr;
    c->fixtures_.clear();
  }
  for (HingeJoint* h : hinges_) {
    h->physics_ = nullptr;
    h->joint_ = nullptr;
  }
  world_->SetDestructionListener(nullptr);
  world_.reset();
}

Physics& Physics::of(World& world) {
  Physics* p = world.system<Physics>();
  if (!p) {
    std::fprintf(stderr, "rf: this world has no physics system\n");
    std::abort();
  }
  return *p;
}

PhysicsLink& PhysicsLink::of(World& world) { return Physics::of(world); }

Vec2 Physics::gravity() const { return fromB2(world_->GetGravity()); }
void Physics::setGravity(Vec2 g) { world_->SetGravity(toB2(g)); }

void Physics::fixedStep(float dt) {
  stepDt_ = dt;
  flushPending();
  syncTransforms();
  for (Body* b : bodies_) {
    if (b->pendingForce_.x != 0 || b->pendingForce_.y != 0) {
      if (b->type_ == BodyType::Dynamic) b->body_->ApplyForceToCenter(toB2(b->pendingForce_), true);
      b->pendingForce_ = {};
    }
  }
  if (stepClock_) {
    const auto start = std::chrono::steady_clock::now();
    world_->Step(dt, 8, 3);
    stepClock_->seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++stepClock_->steps;
  } else {
    world_->Step(dt, 8, 3);  // Box2D clears the applied forces itself
  }
  writeBack();
  gatherContacts();
}

// ---- registration ----

void Physics::addBody(Body& b) {
  Transform& t = b.transform();
  const Vec2 p = t.position().xy();
  const float angle = t.rotation() * kRadPerDeg;
  b2BodyDef bd;
  bd.type = toB2(b.type_);
  bd.position = toB2(p);
  bd.angle = angle;
  bd.linearVelocity = toB2(b.velocity_);
  bd.angularVelocity = b.angularVelocity_ * kRadPerDeg;
  bd.linearDamping = b.linearDrag_;
  bd.gravityScale = b.gravityScale_;
  bd.fixedRotation = b.freezeRotation_;
  bd.userData.pointer = reinterpret_cast<uintptr_t>(&b);
  b.physics_ = this;
  b.body_ = world_->CreateBody(&bd);
  b.index_ = static_cast<int>(bodies_.size());
  bodies_.push_back(&b);
  b.stamp_ = t.stamp();
  b.writtenPosition_ = p;
  b.writtenAngle_ = angle;
  b.pendingForce_ = {};
  b.massDirty_ = true;
  hingesPending_ = true;

  // Colliders below that belonged to the static world or to a body higher up
  // now belong to this one.
  auto claim = [&](auto& self, GameObject& o) -> void {
    for (auto& comp : o.components()) {
      auto* c = dynamic_cast<Collider*>(comp.get());
      if (c && c->physics_ == this && !c->pending_ && c->body_ != &b &&
          nearestLiveBody(c->gameObject()) == &b) {
        detach(*c);
        markPending(*c);
      }
    }
    for (GameObject* ch : o.children()) self(self, *ch);
  };
  claim(claim, b.gameObject());
  updateMasses();
}

void Physics::removeBody(Body& b) {
  // Kept for a later switch-on.
  b.velocity_ = fromB2(b.body_->GetLinearVelocity());
  b.angularVelocity_ = b.body_->GetAngularVelocity() * kDegPerRad;
  for (Collider* c : b.colliders_) {
    destroyFixtures(*c);
    c->body_ = nullptr;
    c->holder_ = nullptr;
    markPending(*c);  // the static world or a body above takes it at the next step
  }
  b.colliders_.clear();
  world_->DestroyBody(b.body_);  // hinges on it hear of it through SayGoodbye
  b.body_ = nullptr;
  Body* last = bodies_.back();
  bodies_[b.index_] = last;
  last->index_ = b.index_;
  bodies_.pop_back();
  b.index_ = -1;
  b.physics_ = nullptr;
}

void Physics::addCollider(Collider& c) {
  c.physics_ = this;
  c.index_ = static_cast<int>(colliders_.size());
  colliders_.push_back(&c);
  markPending(c);
}

void Physics::removeCollider(Collider& c, bool destroying) {
  unmarkPending(c);

  // End its pairs. Switched off: both sides hear it, through the event queue.
  // Destroyed: only the other side, now, while this collider still exists.
  Collider* others[16];
  std::vector<Collider*> moreOthers;
  size_t otherCount = 0;
  auto& list = pairs_.list();
  for (size_t i = 0; i < list.size();) {
    const Pair p = list[i];
    if (p.a != &c && p.b != &c) {
      ++i;
      continue;
    }
    pairs_.eraseAt(i);
    if (cancelPendingEnter(p)) continue;  // nobody heard of it: nobody hears its end
    if (!destroying) {
      events_.push_back({EventKind::Leave, p, p.a->handleId(), p.b->handleId()});
    } else {
      Collider* other = p.a == &c ? p.b : p.a;
      if (otherCount < 16)
        others[otherCount++] = other;
      else
        moreOthers.push_back(other);
    }
  }

  Body* owner = c.body_;
  detach(c);
  Collider* last = colliders_.back();
  colliders_[c.index_] = last;
  last->index_ = c.index_;
  colliders_.pop_back();
  c.index_ = -1;
  c.physics_ = nullptr;
  if (owner) applyMass(*owner);

  if (!destroying) {
    deliverEvents();
    return;
  }
  auto tell = [&](Collider* other) {
    if (isAlive(other->handleId(), other)) callContact(2, *other, c);
  };
  for (size_t i = 0; i < otherCount; ++i) tell(others[i]);
  for (Collider* o : moreOthers) tell(o);
}

void Physics::addHinge(HingeJoint& h) {
  h.physics_ = this;
  hinges_.push_back(&h);
  hingesPending_ = true;
}

void Physics::removeHinge(HingeJoint& h) {
  if (h.joint_) world_->DestroyJoint(h.joint_);
  h.joint_ = nullptr;
  hinges_.erase(std::find(hinges_.begin(), hinges_.end(), &h));
  h.physics_ = nullptr;
}

void Physics::releaseHinge(HingeJoint& h) {
  if (h.joint_) world_->DestroyJoint(h.joint_);
  h.joint_ = nullptr;
  hingesPending_ = true;
}

void Physics::rebuildCollider(Collider& c) {
  if (c.pending_ || !c.holder_) return;  // built at the next step anyway
  buildFixtures(c);
  if (c.body_) applyMass(*c.body_);
}

void Physics::markPending(Collider& c) {
  if (c.pending_) return;
  c.pending_ = true;
  pending_.push_back(&c);
}

void Physics::unmarkPending(Collider& c) {
  if (!c.pending_) return;
  c.pending_ = false;
  auto it = std::find(pending_.begin(), pending_.end(), &c);
  if (it != pending_.end()) {
    *it = pending_.back();
    pending_.pop_back();
  }
}

// ---- attachment ----

Body* Physics::nearestLiveBody(const GameObject& from) const {
  // An object carries one Body at most.
  for (const GameObject* o = &from; o; o = o->parent())
    if (Body* b = o->getComponent<Body>(); b && b->physics_ == this && b->body_) return b;
  return nullptr;
}

void Physics::attach(Collider& c, Body* owner) {
  if (owner) {
    c.body_ = owner;
    c.holder_ = owner->body_;
    owner->colliders_.push_back(&c);
    owner->massDirty_ = true;
  } else {
    Transform& t = c.transform();
    b2BodyDef bd;
    bd.type = b2_staticBody;
    bd.position = toB2(t.position().xy());
    bd.angle = t.rotation() * kRadPerDeg;
    c.body_ = nullptr;
    c.holder_ = world_->CreateBody(&bd);
  }
  buildFixtures(c);
  c.stamp_ = c.transform().stamp();
  noteKey(c, shapeKey(c));
}

void Physics::detach(Collider& c) {
  destroyFixtures(c);
  if (c.body_) {
    auto& list = c.body_->colliders_;
    list.erase(std::find(list.begin(), list.end(), &c));
    c.body_->massDirty_ = true;
  } else if (c.holder_) {
    world_->DestroyBody(c.holder_);
  }
  c.body_ = nullptr;
  c.holder_ = nullptr;
}

void Physics::buildFixtures(Collider& c) {
  destroyFixtures(c);
  b2Transform rel;
  rel.SetIdentity();
  if (c.body_ && &c.body_->gameObject() != &c.gameObject()) {
    // The collider's frame seen from its body's frame.
    const Transform& bt = c.body_->transform();
    const Transform& ct = c.transform();
    const float bodyAngle = bt.rotation() * kRadPerDeg;
    const Vec2 d = ct.position().xy() - bt.position().xy();
    rel.Set(b2MulT(b2Rot(bodyAngle), toB2(d)), ct.rotation() * kRadPerDeg - bodyAngle);
  }
  const Vec3 s = c.transform().lossyScale();
  FixtureBuilder out(*this, c, rel);
  c.buildShape(out, {s.x, s.y});
  if (c.body_) c.body_->massDirty_ = true;
}

void Physics::destroyFixtures(Collider& c) {
  for (b2Fixture* f : c.fixtures_) {
    records_[static_cast<size_t>(proxyIdOf(f))] = ProxyRecord();
    c.holder_->DestroyFixture(f);
  }
  c.fixtures_.clear();
}

// Changes when the collider's scale changes, when it moves under its body, or
// when it is moved to another parent (which may change its owner).
uint64_t Physics::shapeKey(const Collider& c) const {
  Hash h;
  const Vec3 s = c.transform().lossyScale();
  h.add(s.x);
  h.add(s.y);
  const GameObject* holderObject = c.body_ ? &c.body_->gameObject() : nullptr;
  const GameObject* o = &c.gameObject();
  for (; o && o != holderObject; o = o->parent()) {
    h.add(static_cast<const void*>(o));
    if (holderObject) {
      const Transform& t = o->transform();
      const Vec3 lp = t.localPosition(), ls = t.localScale();
      h.add(lp.x);
      h.add(lp.y);
      h.add(t.localRotation());
      h.add(ls.x);
      h.add(ls.y);
    }
  }
  // Where the walk stopped: a collider taken from under its body to the root
  // must be rebuilt even when its local placement reads the same.
  h.add(static_cast<const void*>(o));
  return h.h;
}

namespace {
void scaleBits(const Transform& t, uint32_t (&bits)[2]) {
  const Vec3 s = t.lossyScale();
  std::memcpy(&bits[0], &s.x, sizeof bits[0]);
  std::memcpy(&bits[1], &s.y, sizeof bits[1]);
}
}  // namespace

void Physics::noteKey(Collider& c, uint64_t key) {
  c.key_ = key;
  c.keyStructure_ = GameObject::structureStamp();
  scaleBits(c.transform(), c.keyScale_);
}

// False only when shapeKey(c) must still equal c.key_: no object changed
// parent since it was computed (so the chain it hashed is the same), the
// lossy scale has the same bits, and no local placement entered it (the
// collider sits on its holder's own object or in the static world).
bool Physics::keyMayDiffer(const Collider& c) const {
  if (c.keyStructure_ != GameObject::structureStamp()) return true;
  if (c.body_ && &c.body_->gameObject() != &c.gameObject()) return true;
  uint32_t bits[2];
  scaleBits(c.transform(), bits);
  return bits[0] != c.keyScale_[0] || bits[1] != c.keyScale_[1];
}

void Physics::applyMass(Body& b) {
  b.massDirty_ = false;
  if (!b.body_ || b.body_->GetType() != b2_dynamicBody) return;
  b.body_->ResetMassData();
  b2MassData md;
  b.body_->GetMassData(&md);
  const float m = b.mass_ > 0 ? b.mass_ : 1.0f;
  if (md.mass > 0) md.I *= m / md.mass;
  md.mass = m;
  b.body_->SetMassData(&md);
}

void Physics::updateMasses() {
  for (Body* b : bodies_)
    if (b->massDirty_) applyMass(*b);
}

b2Body* Physics::groundBody() {
  if (!ground_) {
    b2BodyDef bd;
    ground_ = world_->CreateBody(&bd);
  }
  return ground_;
}

void Physics::createJoint(HingeJoint& h) {
  if (h.joint_) return;
  Body* own = nearestLiveBody(h.gameObject());
  if (!own) return;  // waits for its body
  b2Body* other = groundBody();
  if (Body* connected = h.connected_.get()) {
    if (!connected->body_ || connected->physics_ != this) return;  // waits for it
    other = connected->body_;
  }
  if (other == own->body_) return;
  b2RevoluteJointDef jd;
  jd.Initialize(own->body_, other, toB2(h.worldAnchor()));
  jd.collideConnected = false;
  jd.userData.pointer = reinterpret_cast<uintptr_t>(&h);
  h.joint_ = world_->CreateJoint(&jd);
}

void Physics::flushPending() {
  // Index loop: attaching never adds to the list, but keep it cheap and safe.
  for (size_t i = 0; i < pending_.size(); ++i) {
    Collider* c = pending_[i];
    c->pending_ = false;
    attach(*c, nearestLiveBody(c->gameObject()));
  }
  pending_.clear();
  updateMasses();
  if (hingesPending_) {
    hingesPending_ = false;
    for (HingeJoint* h : hinges_) createJoint(*h);
  }
}

// ---- transforms both ways ----

void Physics::teleport(Body& b) {
  const Transform& t = b.transform();
  const Vec2 p = t.position().xy();
  const float angle = t.rotation() * kRadPerDeg;
  const b2Vec2& cur = b.body_->GetPosition();
  if (!nearlyEqual(p.x, cur.x) || !nearlyEqual(p.y, cur.y) || !sameAngle(angle, b.body_->GetAngle()))
    b.body_->SetTransform(toB2(p), angle);
  b.writtenPosition_ = fromB2(b.body_->GetPosition());
  b.writtenAngle_ = b.body_->GetAngle();
}

void Physics::syncTransforms() {
  for (Body* b : bodies_) {
    const uint64_t s = b->transform().stamp();
    if (s == b->stamp_) continue;
    b->stamp_ = s;
    teleport(*b);
  }
  for (size_t i = 0; i < colliders_.size(); ++i) {
    Collider* c = colliders_[i];
    if (c->pending_) continue;
    if (const int layer = c->gameObject().layer(); layer != c->layer_) {
      c->layer_ = layer;
      refreshRecords(*c, false);
    }
    const uint64_t s = c->transform().stamp();
    if (s == c->stamp_) continue;
    c->stamp_ = s;
    if (keyMayDiffer(*c)) {
      const uint64_t key = shapeKey(*c);
      if (key != c->key_) {
        // Scaled, moved under its body or given another parent: build it anew
        // (its owner may have changed too).
        Body* owner = nearestLiveBody(c->gameObject());
        detach(*c);
        attach(*c, owner);
        continue;
      }
      noteKey(*c, key);
    }
    if (!c->body_) {
      const Transform& t = c->transform();
      c->holder_->SetTransform(toB2(t.position().xy()), t.rotation() * kRadPerDeg);
      refreshRecords(*c, true);
    }
  }
  updateMasses();
}

void Physics::writeBack() {
  for (Body* b : bodies_) {
    if (b->type_ == BodyType::Static) continue;
    if (b->type_ == BodyType::Dynamic) applyRestRule(*b);
    const b2Vec2& p = b->body_->GetPosition();
    const float angle = b->body_->GetAngle();
    const bool moved = p.x != b->writtenPosition_.x || p.y != b->writtenPosition_.y;
    const bool turned = angle != b->writtenAngle_;
    if (!moved && !turned) continue;
    Transform& t = b->transform();
    if (!t.parent()) {
      if (moved) t.setLocalPosition({p.x, p.y, t.localPosition().z});
      if (turned) t.setLocalRotation(angle * kDegPerRad);
    } else {
      if (moved) t.setPosition({p.x, p.y, t.position().z});
      if (turned) t.setRotation(angle * kDegPerRad);
    }
    b->writtenPosition_ = fromB2(p);
    b->writtenAngle_ = angle;
  }
  // Record the stamps after all writes, so that a body under another moving
  // body is compared with its final placement at the next sync.
  for (Body* b : bodies_) {
    if (b->type_ == BodyType::Static) continue;
    const uint64_t s = b->transform().stamp();
    if (s == b->stamp_) continue;
    b->stamp_ = s;
    if (b->transform().parent()) teleport(*b);  // no-op unless a parent body moved it
  }
}

// The rest rule (see Physics.h).
void Physics::applyRestRule(Body& b) {
  b2Vec2 v = b.body_->GetLinearVelocity();
  if (v.y == 0 || std::fabs(v.y) >= kRestSpeed) return;
  for (b2ContactEdge* e = b.body_->GetContactList(); e; e = e->next) {
    b2Contact* c = e->contact;
    if (!c->IsTouching() || !c->IsEnabled() || c->GetManifold()->pointCount == 0) continue;
    b2WorldManifold wm;
    c->GetWorldManifold(&wm);
    if (normalToward(c, wm, b.body_).y >= kSupportNormalY) {
      v.y = 0;
      b.body_->SetLinearVelocity(v);
      return;
    }
  }
}

// ---- contacts ----

void Physics::gatherContacts() {
  ++gatherStamp_;
  gatherCreations_ = owner_.creations();
  OverlapQuery query(*this);
  for (Body* b : bodies_)
    for (Collider* c : b->colliders_) query.collect(*c);
  // Pairs not found again have ended.
  auto& list = pairs_.list();
  for (size_t i = 0; i < list.size();) {
    if (list[i].seen == gatherStamp_) {
      ++i;
      continue;
    }
    const Pair p = list[i];
    pairs_.eraseAt(i);
    events_.push_back({EventKind::Leave, p, p.a->handleId(), p.b->handleId()});
  }
  deliverEvents();
}

// Pairs are kept per object pair: an object with several colliders (a solid
// shape and a trigger area) meets another object once per step, through the
// first of its collider pairs found in that step.
void Physics::notePair(Collider* a, uint32_t oa, HandleId ha, Collider* b, uint32_t ob, HandleId hb) {
  if (ob < oa) {
    std::swap(a, b);
    std::swap(oa, ob);
    std::swap(ha, hb);
  }
  const uint64_t key = uint64_t(oa) << 32 | ob;
  const int i = pairs_.find(key);
  if (i >= 0) {
    Pair& p = pairs_.list()[i];
    if (p.seen == gatherStamp_) return;  // found again through other colliders or fixtures
    p.seen = gatherStamp_;
    p.a = a;
    p.b = b;
    if (p.hooksAt != gatherCreations_) {
      p.hooksAt = gatherCreations_;
      p.hearsStay = ((contactHooks(*a) | contactHooks(*b)) & kHookContactStay) != 0;
    }
    events_.push_back({p.hearsStay ? EventKind::Stay : EventKind::Quiet, p, ha, hb});
    return;
  }
  const Pair p{key, a, b, gatherStamp_};
  pairs_.insert(p);
  events_.push_back({EventKind::Enter, p, ha, hb});
}

bool Physics::cancelPendingEnter(const Pair& p) {
  for (size_t i = eventRead_; i < events_.size(); ++i) {
    Event& e = events_[i];
    if (e.kind == EventKind::Enter && e.pair.key == p.key) {
      e.kind = EventKind::Cancelled;
      return true;
    }
  }
  return false;
}

bool Physics::pairStands(const PairRef& p) const { return pairs_.find(p.key) >= 0; }

// ---- one-way contacts ----

// A contact passes while any contact of the same two colliders passes: the
// parts of a capsule are judged as one body.
bool Physics::isPassing(const b2Contact* c) const {
  const Collider* a = colliderOf(c->GetFixtureA());
  const Collider* b = colliderOf(c->GetFixtureB());
  for (const Passing& p : passing_)
    if (p.contact == c || (p.a == a && p.b == b) || (p.a == b && p.b == a)) return true;
  return false;
}

void Physics::notePassing(b2Contact* c) {
  for (const Passing& p : passing_)
    if (p.contact == c) return;
  passing_.push_back({c, colliderOf(c->GetFixtureA()), colliderOf(c->GetFixtureB())});
}

void Physics::forgetPassing(const b2Contact* c) {
  for (size_t i = 0; i < passing_.size(); ++i) {
    if (passing_[i].contact != c) continue;
    passing_[i] = passing_.back();
    passing_.pop_back();
    return;
  }
}

// ---- the pair set ----

size_t Physics::PairSet::home(uint64_t key) const {
  return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (slots_.size() - 1);
}

int Physics::PairSet::find(uint64_t key) const {
  if (slots_.empty()) return -1;
  for (size_t s = home(key);; s = (s + 1) & (slots_.size() - 1)) {
    const int32_t i = slots_[s];
    if (i < 0) return -1;
    if (pairs_[i].key == key) return i;
  }
}

void Physics::PairSet::insert(const Pair& p) {
  if ((pairs_.size() + 1) * 2 > slots_.size()) rehash(std::max<size_t>(64, slots_.size() * 2));
  size_t s = home(p.key);
  while (slots_[s] >= 0) s = (s + 1) & (slots_.size() - 1);
  slots_[s] = static_cast<int32_t>(pairs_.size());
  pairs_.push_back(p);
}

void Physics::PairSet::eraseAt(size_t i) {
  const size_t mask = slots_.size() - 1;
  size_t s = home(pairs_[i].key);
  while (slots_[s] != static_cast<int32_t>(i)) s = (s + 1) & mask;
  // Backward-shift deletion keeps every probe chain unbroken.
  for (size_t next = (s + 1) & mask;; next = (next + 1) & mask) {
    const int32_t j = slots_[next];
    if (j < 0) break;
    const size_t h = home(pairs_[j].key);
    // Move j back into the hole unless its home lies cyclically in (s, next].
    if ((next > s && (h <= s || h > next)) || (next < s && h <= s && h > next)) {
      slots_[s] = j;
      s = next;
    }
  }
  slots_[s] = -1;
  const size_t last = pairs_.size() - 1;
  if (i != last) {
    size_t t = home(pairs_[last].key);
    while (slots_[t] != static_cast<int32_t>(last)) t = (t + 1) & mask;
    slots_[t] = static_cast<int32_t>(i);
    pairs_[i] = pairs_[last];
  }
  pairs_.pop_back();
}

void Physics::PairSet::reserve(size_t pairs) {
  pairs_.reserve(pairs);
  size_t slots = 64;
  while (slots < pairs * 2) slots *= 2;
  if (slots > slots_.size()) rehash(slots);
}

void Physics::PairSet::rehash(size_t capacity) {
  slots_.assign(capacity, -1);
  for (size_t i = 0; i < pairs_.size(); ++i) {
    size_t s = home(pairs_[i].key);
    while (slots_[s] >= 0) s = (s + 1) & (capacity - 1);
    slots_[s] = static_cast<int32_t>(i);
  }
}

void Physics::deliverEvents() {
  if (delivering_) return;  // the running loop below picks them up
  delivering_ = true;
  while (eventRead_ < events_.size()) {
    Event& queued = events_[eventRead_++];
    if (queued.kind == EventKind::Quiet) {
      if (owner_.creations() == gatherCreations_) continue;  // still nobody to hear it
      queued.kind = EventKind::Stay;
    }
    const Event e = queued;
    deliver(e);
  }
  events_.clear();
  eventRead_ = 0;
  delivering_ = false;
}

void Physics::deliver(const Event& e) {
  Collider* a = e.pair.a;
  Collider* b = e.pair.b;
  if (e.kind == EventKind::Cancelled) return;
  if (e.kind == EventKind::Leave) {
    if (!isAlive(e.ha, a) || !isAlive(e.hb, b)) return;
  } else if (!pairStands(e.pair)) {
    // Its pair ended since (a side switched off by an earlier handler; that
    // side's leave is queued). A standing pair has both sides alive: pairs go
    // before their colliders do.
    return;
  }
  const int kind = static_cast<int>(e.kind);
  callContact(kind, *a, *b);
  // Objects die only at the end of the frame; b is still there.
  callContact(kind, *b, *a);
}

// ---- ray cast ----

RayHit Physics::raycast(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask) {
  RayHit hit;
  const float len = direction.length();
  if (!(len > 0) || !(distance >= 0)) return hit;
  flushPending();
  syncTransforms();

  const b2Vec2 o = toB2(origin);
  ContainsPoint inside(o, layerMask);
  b2AABB box;
  box.lowerBound = o - b2Vec2(b2_linearSlop, b2_linearSlop);
  box.upperBound = o + b2Vec2(b2_linearSlop, b2_linearSlop);
  world_->QueryAABB(&inside, box);
  if (inside.collider) {
    hit.collider = inside.collider;
    hit.point = origin;
    hit.distance = 0;
    hit.hit = true;
    return hit;
  }
  if (distance == 0) return hit;
  const Vec2 dir = direction / len;
  ClosestRay ray(layerMask);
  world_->RayCast(&ray, o, toB2(origin + dir * distance));
  if (!ray.collider) return hit;
  hit.collider = ray.collider;
  hit.point = fromB2(ray.point);
  hit.normal = fromB2(ray.normal);
  hit.distance = ray.fraction * distance;
  hit.hit = true;
  return hit;
}

RayHit raycast(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask) {
  return Physics::of(World::current()).raycast(origin, direction, distance, layerMask);
}

}  // namespace rf
