#pragma once
// Colliders: the shapes of 2D physics. rf::Collider is the abstract base;
// BoxCollider, CircleCollider, CapsuleCollider and PolygonCollider are the
// shapes that scene data uses.
//
// A collider is in the physics world while its component is active and
// enabled: switching the component (setEnabled) or its object off removes it
// and ends its trigger contacts with leave calls (see Physics.h); switching
// it on adds it at the next physics step. It belongs to the nearest live Body
// at or above its object, otherwise to the static world (it then stays where
// its object is; moving the object teleports it at the next step).
//
// Shapes are given in the collider object's own frame and scaled by the
// object's lossy scale (circles by the larger of |x| and |y|). Solid
// colliders have friction 0 and restitution 0 unless the data says
// otherwise, so runners never stick to walls.
//
// Scene-data fields of every collider: "isTrigger" (bool), "oneWay" (bool),
// "offset" ([x, y]), "friction", "restitution". Setters take effect at once; a
// shape that is too small to simulate (under about 5 mm) is left out.
//
// One-way colliders (the rows of a runner): a solid one-way collider stops
// only what comes down onto it from above, "above" being the collider
// object's own up (its +y turned by its world rotation). Box2D's contact of
// such a collider with another solid fixture is judged once, when the two
// begin to touch: it holds while the other fixture arrives from above (the
// contact normal within 45 degrees of up, not moving up relative to the
// collider, and no deeper in it than it could have come in one step);
// otherwise the contact passes (is left out of the solver) for as long as the
// two keep touching. So a body jumping up through a row, or one that is
// inside it when the row appears or its layer pair is switched back on,
// passes, and lands on it once it comes down from above. Trigger contacts are
// not affected. A collider meeting another one-way collider is judged
// against the first one found.

#include <cstdint>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

class b2Body;
class b2Fixture;

namespace rf {

template <class T>
class TypeBuilder;
class Body;
class Physics;
class PhysicsLink;

// Receives the convex parts of a collider's shape, in the collider object's
// frame, already scaled. Points of a polygon are at most 8 and convex (either
// winding).
class ShapeSink {
 public:
  virtual void circle(Vec2 center, float radius) = 0;
  virtual void polygon(const Vec2* points, int count) = 0;

 protected:
  ~ShapeSink() = default;
};

class Collider : public Component {
 public:
  ~Collider() override;
  static void describe(TypeBuilder<Collider>& d);

  bool isTrigger() const { return isTrigger_; }
  void setTrigger(bool trigger);
  // Solid only for what comes down onto it from above (see above). Contacts
  // already touching keep the judgement they had.
  bool isOneWay() const { return oneWay_; }
  void setOneWay(bool oneWay) { oneWay_ = oneWay; }
  Vec2 offset() const { return offset_; }
  void setOffset(Vec2 offset);
  float friction() const { return friction_; }
  void setFriction(float f);
  float restitution() const { return restitution_; }
  void setRestitution(float r);

  // The Body this collider belongs to, or null for the static world (also
  // while the collider is switched off).
  Body* attachedBody() const;

  // Produces the shape for the given lossy scale (x, y). Called by the physics
  // system whenever the collider is (re)built.
  virtual void buildShape(ShapeSink& out, Vec2 scale) const = 0;

  void onActivate() override;
  void onDeactivate() override;

 protected:
  // Room for the fixtures of the usual shapes (a capsule has three) is made
  // with the component, so attaching a copy's colliders in a later step
  // allocates nothing of the engine's own.
  Collider();
  // Derived setters call this after changing their shape parameters.
  void shapeChanged();

 private:
  friend class Physics;

  bool isTrigger_ = false;
  bool oneWay_ = false;
  Vec2 offset_;
  float friction_ = 0;
  float restitution_ = 0;

  // Physics state, valid while registered (active and enabled).
  PhysicsLink* physics_ = nullptr;
  int index_ = -1;                    // in Physics::colliders_
  bool pending_ = false;              // waiting to be attached at the next step
  Body* body_ = nullptr;              // owner, when attached to a Body
  b2Body* holder_ = nullptr;          // Box2D body carrying the fixtures
  std::vector<b2Fixture*> fixtures_;  // capacity kept from creation on
  uint64_t stamp_ = 0;                // transform stamp at the last sync
  uint64_t key_ = 0;                  // scale and placement under the holder
  // What key_ was computed from, so that a mere move skips computing it
  // again: GameObject::structureStamp() (no parent changed anywhere since)
  // and the bits of the lossy scale.
  uint64_t keyStructure_ = 0;
  uint32_t keyScale_[2] = {};
  // The hook bits of its object's components (TypeDesc::hooks), as of when
  // the object had hookCount_ components.
  size_t hookCount_ = 0;
  unsigned objectHooks_ = 0;
  int layer_ = 0;  // its object's layer at the last sync, as its proxy records hold it
};

class BoxCollider : public Collider {
 public:
  static void describe(TypeBuilder<BoxCollider>& d);
  // Width and height in metres before scaling; (1, 1) by default.
  Vec2 size() const { return size_; }
  void setSize(Vec2 s);
  void buildShape(ShapeSink& out, Vec2 scale) const override;

 private:
  Vec2 size_{1, 1};
};

class CircleCollider : public Collider {
 public:
  static void describe(TypeBuilder<CircleCollider>& d);
  // 0.5 by default.
  float radius() const { return radius_; }
  void setRadius(float r);
  void buildShape(ShapeSink& out, Vec2 scale) const override;

 private:
  float radius_ = 0.5f;
};

enum class CapsuleDirection { Vertical, Horizontal };

// A box with two half circles on its ends: size is the whole extent. A
// vertical capsule of size (w, h) has end circles of radius w / 2; one that
// is not longer than it is wide is a circle of radius w / 2 (likewise for
// horizontal). Built as a box between the two circle centres plus two
// circles, so its rounded ends glide over seams and ledges.
class CapsuleCollider : public Collider {
 public:
  static void describe(TypeBuilder<CapsuleCollider>& d);
  // (0.5, 1) by default. Data fields "size" and "direction"
  // ("vertical" | "horizontal").
  Vec2 size() const { return size_; }
  void setSize(Vec2 s);
  CapsuleDirection direction() const { return direction_; }
  void setDirection(CapsuleDirection d);
  void buildShape(ShapeSink& out, Vec2 scale) const override;

 private:
  Vec2 size_{0.5f, 1};
  CapsuleDirection direction_ = CapsuleDirection::Vertical;
};

// A simple polygon (not self-intersecting), convex or not, of any number of
// points in order. Convex polygons of up to 8 points are one shape; others
// are split into triangles. Data field "points"; a unit square by default.
class PolygonCollider : public Collider {
 public:
  static void describe(TypeBuilder<PolygonCollider>& d);
  const std::vector<Vec2>& points() const { return points_; }
  void setPoints(std::vector<Vec2> points);
  void buildShape(ShapeSink& out, Vec2 scale) const override;

 private:
  std::vector<Vec2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

}  // namespace rf
