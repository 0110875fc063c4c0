#pragma once
// rf::HingeJoint: pins the Body of its object (the nearest at or above it) to
// a point, around which it may turn. The other end is the "connected" Body,
// or the world when none is set (or when the connected body is gone).
//
// The joint exists while the component is active and enabled and both bodies
// are simulated; switching the component off releases the body at once
// (the Box2D joint is destroyed), switching it on again pins the body anew at
// the next physics step. The other end's anchor is taken where the hinge
// point is at that moment, so pinning never yanks the body.
//
// Scene-data fields: "anchor" ([x, y], a point in the object's own frame,
// scaled with it), "connected" (a Body, optional).

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

class b2Joint;

namespace rf {

template <class T>
class TypeBuilder;
class Body;
class Physics;
class PhysicsLink;

class HingeJoint : public Component {
 public:
  HingeJoint() = default;
  ~HingeJoint() override;
  static void describe(TypeBuilder<HingeJoint>& d);

  // Changing either releases the body now and pins it anew at the next step.
  Vec2 anchor() const { return anchor_; }
  void setAnchor(Vec2 local);
  Body* connectedBody() const { return connected_.get(); }
  void setConnectedBody(Body* body);

  // True while the joint holds the body.
  bool isHolding() const { return joint_ != nullptr; }
  // The hinge point in world coordinates (on the own body).
  Vec2 worldAnchor() const;

  void onActivate() override;
  void onDeactivate() override;

 private:
  friend class Physics;

  Vec2 anchor_;
  Ref<Body> connected_;

  PhysicsLink* physics_ = nullptr;
  b2Joint* joint_ = nullptr;
};

}  // namespace rf
