#pragma once
// What the physics components (Body, Collider, HingeJoint) tell the physics
// system that simulates them. Physics (Physics.h) is the one implementation;
// a component finds it with of() when it switches on, keeps it until it
// switches off, and needs nothing of Physics.h. Every call comes from a
// switch-on or off, a destruction, or a change of mass, shape, anchor or
// connected body: none is made once per step, and Physics calls its own
// implementations directly.

namespace rf {

class Body;
class Collider;
class GameObject;
class HingeJoint;
class World;

class PhysicsLink {
 public:
  // The physics system of a world (every World makes one).
  static PhysicsLink& of(World& world);

 protected:
  PhysicsLink() = default;
  ~PhysicsLink() = default;

 private:
  friend class Body;
  friend class Collider;
  friend class HingeJoint;
  virtual void addBody(Body& b) = 0;
  virtual void removeBody(Body& b) = 0;
  virtual void applyMass(Body& b) = 0;  // mass, type or frozen rotation changed
  virtual void addCollider(Collider& c) = 0;
  // destroying: the collider goes without being switched off first.
  virtual void removeCollider(Collider& c, bool destroying) = 0;
  virtual void rebuildCollider(Collider& c) = 0;  // shape parameters changed
  // The body a collider switched on since the last step will belong to.
  virtual Body* nearestLiveBody(const GameObject& from) const = 0;
  virtual void addHinge(HingeJoint& h) = 0;
  virtual void removeHinge(HingeJoint& h) = 0;
  virtual void releaseHinge(HingeJoint& h) = 0;  // made anew at the next step
};

}  // namespace rf
