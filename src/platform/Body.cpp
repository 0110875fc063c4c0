/*
 * Keeps a rigid body's settings in the component and mirrors them into a Box2D body while one
 * exists. Most setters store the value first and then pass it on if body_ is set, so they work in
 * either state. Velocities live in one place at a time: in Box2D while simulated, in the fields
 * otherwise. Angles are degrees here and radians in Box2D, converted at each crossing.
 */
#include "platform/Body.h"

#include <box2d/box2d.h>

#include "platform/Describe.h"
#include "platform/PhysicsLink.h"

namespace rf {

RF_COMPONENT(Body)

void Body::describe(TypeBuilder<Body>& d) {
  // "type" names the component itself in data files, hence "bodyType".
  d.enumField(
      "bodyType", &Body::type_,
      {{"dynamic", BodyType::Dynamic}, {"kinematic", BodyType::Kinematic}, {"static", BodyType::Static}});
  d.field("mass", &Body::mass_);
  d.field("gravityScale", &Body::gravityScale_);
  d.field("freezeRotation", &Body::freezeRotation_);
  d.field("velocity", &Body::velocity_);
  d.field("angularVelocity", &Body::angularVelocity_);
  d.field("linearDrag", &Body::linearDrag_);
}

namespace {
constexpr float kRadPerDeg = 3.14159265358979323846f / 180.0f;
constexpr float kDegPerRad = 180.0f / 3.14159265358979323846f;
}  // namespace

Body::Body() { colliders_.reserve(4); }

Body::~Body() {
  if (physics_) physics_->removeBody(*this);
}

void Body::onActivate() {
  if (!physics_) PhysicsLink::of(gameObject().world()).addBody(*this);
}

void Body::onDeactivate() {
  if (physics_) physics_->removeBody(*this);
}

void Body::setBodyType(BodyType t) {
  type_ = t;
  if (!body_) return;
  body_->SetType(t == BodyType::Dynamic     ? b2_dynamicBody
                 : t == BodyType::Kinematic ? b2_kinematicBody
                                            : b2_staticBody);
  // SetType makes Box2D recompute the mass from the fixtures' densities, so mass_ has to be
  // applied again afterwards.
  physics_->applyMass(*this);
}

Vec2 Body::velocity() const {
  if (!body_) return velocity_;
  const b2Vec2& v = body_->GetLinearVelocity();
  return {v.x, v.y};
}

void Body::setVelocity(Vec2 v) {
  if (body_)
    body_->SetLinearVelocity(b2Vec2(v.x, v.y));
  else
    velocity_ = v;
}

float Body::angularVelocity() const {
  // Box2D reports radians per second: about 1.5708 there reads as 90 here.
  return body_ ? body_->GetAngularVelocity() * kDegPerRad : angularVelocity_;
}

void Body::setAngularVelocity(float degreesPerSecond) {
  if (body_)
    body_->SetAngularVelocity(degreesPerSecond * kRadPerDeg);
  else
    angularVelocity_ = degreesPerSecond;
}

void Body::setGravityScale(float s) {
  gravityScale_ = s;
  if (body_) body_->SetGravityScale(s);
}

void Body::setMass(float m) {
  mass_ = m;
  if (body_) physics_->applyMass(*this);
}

void Body::setFreezeRotation(bool freeze) {
  freezeRotation_ = freeze;
  if (!body_) return;
  body_->SetFixedRotation(freeze);  // resets the mass data
  physics_->applyMass(*this);
}

void Body::setLinearDrag(float drag) {
  linearDrag_ = drag;
  if (body_) body_->SetLinearDamping(drag);
}

Vec2 Body::position() const { return transform().position().xy(); }

float Body::rotation() const { return transform().rotation(); }

void Body::setRotation(float degrees) {
  transform().setRotation(degrees);
  if (!body_) return;
  const float radians = degrees * kRadPerDeg;
  // SetTransform takes every fixture out of the broad phase and puts it back:
  // not worth it for a runner that is told "upright" every frame.
  if (body_->GetAngle() == radians) {
    writtenAngle_ = radians;
    return;
  }
  // Only the angle changes: the body keeps its own position, not one newly set on the transform.
  body_->SetTransform(body_->GetPosition(), radians);
  writtenAngle_ = body_->GetAngle();
}

// Gathers force even without a body: (10, 0) then (0, 5) leaves (10, 5) pending.
void Body::addForce(Vec2 force) { pendingForce_ += force; }

void Body::addImpulse(Vec2 impulse) {
  if (body_) {
    // The true wakes a sleeping body, which would otherwise ignore the impulse.
    if (type_ == BodyType::Dynamic) body_->ApplyLinearImpulseToCenter(b2Vec2(impulse.x, impulse.y), true);
  } else if (type_ == BodyType::Dynamic && mass_ > 0) {
    // With mass 2, an impulse of (6, 0) adds (3, 0) to the stored velocity; a mass of zero or less
    // drops it, avoiding a division by zero.
    velocity_ += impulse / mass_;
  }
}

}  // namespace rf
