#pragma once
// rf::Body: a 2D rigid body. Its object's world position is the body's
// origin; the colliders on its object and below it (down to the next Body)
// are its shapes.
//
// The body exists in the physics world while the component is active and
// enabled (between onActivate and onDeactivate). A disabled Body is absent:
// its colliders then belong to the next live Body above, or to the static
// world. Values set while it is absent (velocity, forces excepted) are kept
// and used when it comes back; its velocity is also kept across a switch-off
// and on.
//
// Placement goes both ways: moving the object (or a parent) by its transform
// teleports the body at the next physics step; after each step the transform
// of a dynamic or kinematic body is written from the simulation.
//
// Scene-data fields: "bodyType" ("dynamic" | "kinematic" | "static"), "mass",
// "gravityScale", "freezeRotation", "velocity" ([x, y], the starting
// velocity), "angularVelocity" (degrees per second), "linearDrag".
//
// All calls are for the logic thread, at any time outside Box2D callbacks.

#include <cstdint>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

class b2Body;

namespace rf {

template <class T>
class TypeBuilder;
class Physics;
class PhysicsLink;
class Collider;

enum class BodyType { Dynamic, Kinematic, Static };

class Body : public Component {
 public:
  Body();
  ~Body() override;
  static void describe(TypeBuilder<Body>& d);

  BodyType bodyType() const { return type_; }
  void setBodyType(BodyType t);

  // Metres per second.
  Vec2 velocity() const;
  void setVelocity(Vec2 v);
  // Degrees per second, counter-clockwise.
  float angularVelocity() const;
  void setAngularVelocity(float degreesPerSecond);

  float gravityScale() const { return gravityScale_; }
  void setGravityScale(float s);

  // The body's mass in kilograms, whatever the area of its colliders (their
  // density is scaled to match). Used by dynamic bodies only.
  float mass() const { return mass_; }
  void setMass(float m);

  bool freezeRotation() const { return freezeRotation_; }
  void setFreezeRotation(bool freeze);

  // Linear damping per second; 0 (no drag) by default.
  float linearDrag() const { return linearDrag_; }
  void setLinearDrag(float drag);

  // The object's world position and rotation (degrees). setRotation turns the
  // object and the body at once.
  Vec2 position() const;
  float rotation() const;
  void setRotation(float degrees);

  // A force in newtons acting through the centre of mass during the next
  // physics step only (added in onPhysicsStep: the same step; in onFrame or a
  // contact handler: the following one). Forces add up. With mass 1 a force of
  // 740 changes the velocity by 740 * 0.02 = 14.8 m/s in one step.
  void addForce(Vec2 force);
  // An impulse in newton-seconds through the centre of mass, now (velocity
  // changes by impulse / mass). Dynamic bodies only.
  void addImpulse(Vec2 impulse);

  // True while the body is in the physics world.
  bool isSimulated() const { return body_ != nullptr; }

  void onActivate() override;
  void onDeactivate() override;

 private:
  friend class Physics;

  BodyType type_ = BodyType::Dynamic;
  float mass_ = 1;
  float gravityScale_ = 1;
  bool freezeRotation_ = false;
  Vec2 velocity_;
  float angularVelocity_ = 0;  // degrees per second
  float linearDrag_ = 0;

  // Physics state, valid while simulated.
  PhysicsLink* physics_ = nullptr;
  b2Body* body_ = nullptr;
  int index_ = -1;                    // in Physics::bodies_
  std::vector<Collider*> colliders_;  // attached colliders; room for a few made with the body
  Vec2 pendingForce_;
  uint64_t stamp_ = 0;      // transform stamp at the last sync
  Vec2 writtenPosition_;    // last placement written to the transform
  float writtenAngle_ = 0;  // radians
  bool massDirty_ = false;
};

}  // namespace rf
