/*
 * Stores the hinge's settings and passes activation, deactivation, changes and destruction on to a
 * PhysicsLink, with physics_ telling whether there is one to notify.
 */
#include "platform/HingeJoint.h"

#include "platform/Body.h"
#include "platform/Describe.h"
#include "platform/PhysicsLink.h"

namespace rf {

RF_COMPONENT(HingeJoint)

void HingeJoint::describe(TypeBuilder<HingeJoint>& d) {
  d.field("anchor", &HingeJoint::anchor_);
  d.field("connected", &HingeJoint::connected_);
}

HingeJoint::~HingeJoint() {
  if (physics_) physics_->removeHinge(*this);
}

void HingeJoint::onActivate() {
  // A hinge that already has a link is not added again.
  if (!physics_) PhysicsLink::of(gameObject().world()).addHinge(*this);
}

void HingeJoint::onDeactivate() {
  if (physics_) physics_->removeHinge(*this);
}

void HingeJoint::setAnchor(Vec2 local) {
  anchor_ = local;
  // Without a link the new anchor is only stored.
  if (physics_) physics_->releaseHinge(*this);
}

void HingeJoint::setConnectedBody(Body* body) {
  connected_ = body;
  if (physics_) physics_->releaseHinge(*this);
}

Vec2 HingeJoint::worldAnchor() const { return transform().transformPoint(anchor_); }

}  // namespace rf
