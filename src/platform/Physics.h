#pragma once
// The 2D physics system: one Box2D 2.4 world per rf::World, stepped at the
// fixed step, plus the engine's own trigger contacts, the process-wide layer
// collision table and ray casts.
//
// Units are metres, seconds of game time and degrees. Gravity is (0, -9.81);
// a body's gravity scale multiplies it.
//
// One physics step (Physics::fixedStep, called by the World after every
// onPhysicsStep of that step):
//   1. colliders, bodies and hinges switched on since the last step are
//      attached (a collider belongs to the nearest live Body at or above its
//      object, otherwise to the static world);
//   2. bodies and static colliders whose object was moved by the logic
//      (Transform::stamp changed) are teleported there; colliders whose
//      scale or placement under their body changed are rebuilt;
//   3. forces added since the last step are applied; Box2D steps once
//      (8 velocity and 3 position iterations);
//   4. the transforms of dynamic and kinematic bodies are written back;
//   5. trigger contacts are found and delivered: enter, stay for every pair
//      still overlapping, leave (see "Contacts" below).
//
// Two engine rules change what Box2D alone would do; both are applied here
// so that no caller needs its own workaround:
//   - Rest rule: after the step, a dynamic body touching a solid contact whose
//     normal points up (at most 45 degrees from vertical) and whose vertical
//     speed is below kRestSpeed gets a vertical velocity of exactly 0. A body
//     standing on the ground therefore reads vy == 0 step after step.
//   - Seam rule: while a dynamic body stands on a flat surface (contact
//     normal within about 1 degree of up), a contact with another fixture whose
//     every contact point lies within kSeamTolerance of that surface's height
//     and whose normal is less upright is ignored for the step. That contact
//     is the corner of a neighbouring tile whose top is flush with the ground;
//     without the rule a body running across touching tiles (circles and
//     capsules as well as boxes) bumps or stops dead on the seam.
//
// One-way colliders (Collider::isOneWay, the rows) are decided in Box2D's
// pre-solve, per contact, when it begins to touch: see Collider.h.
//
// Contacts. Every step the engine finds the overlapping collider pairs in
// which at least one side is a trigger and at least one side belongs to a
// Body (of any type: a kinematic or moving static area meets a static coin).
// Two colliders of the same Body never meet. The layer table decides which
// pairs count. Contacts are per pair of objects: an object with several
// colliders (the runner's solid capsule and its trigger area) that overlap
// another object makes one pair, carried by the first of its collider pairs
// found in the step (that step's `other`). Compared with the previous step,
// each pair gets
// onContactEnter, onContactStay (every step it still overlaps) or
// onContactLeave, on every component (enabled or not) of each collider's own
// object, the other collider as argument (valid during the call; keep a
// Ref<Collider> to hold on to it). Only colliders of Bodies search the broad
// phase, so a scene full of coins and tiles costs nothing until a body comes
// near; pairs are kept in a set that reuses its memory (no allocation in
// steady play).
//   - Switching a collider off (its component or its object, including the
//     switch-off before destruction) ends the pairs it carries with leave
//     calls to both sides at once, inside that call (if another collider of
//     its object still overlaps, that pair enters again at the next step); when the switch happens inside a
//     contact handler the leaves follow right after the handler that caused
//     them, still before the step ends. A pair ended before its enter was
//     delivered gets neither call.
//   - A collider switched on inside an area gets its enter at the next step.
//   - A collider destroyed without being switched off first (destroyImmediate
//     of an object that never ran onDeactivate) ends its pairs silently for
//     itself; the other side still gets its leave.
//   - Handlers may switch objects and colliders on and off, ask for
//     destruction, change layers, move things and add forces: pairs are
//     gathered first, and each call checks that its pair still stands.
//
// Layers: a collider's layer is its GameObject's layer, read at every step,
// so a change of an object's layer or of the table takes effect at the next
// step, also for pairs already touching.
//
// Box2D's sleeping is off: a body at rest must notice at once a floor moved
// away, a layer pair switched off or a force.
//
// Everything here runs on the logic thread. Nothing may be called from inside
// Box2D callbacks (the engine installs its own and never calls the logic from
// them).

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/PhysicsLink.h"
#include "platform/System.h"
#include "platform/Time.h"

class b2Body;
class b2Contact;
class b2Fixture;
class b2World;

namespace rf {

class Body;
class Collider;
class HingeJoint;

// Vertical speed (m/s) below which the rest rule zeroes a supported body.
constexpr float kRestSpeed = 0.01f;
// Height band (m) of the seam rule: three times Box2D's linear slop.
constexpr float kSeamTolerance = 0.015f;

constexpr uint32_t kAllLayers = 0xffffffffu;

// ---- the layer collision table ----
// One process-wide 32 by 32 table, symmetric, all pairs colliding at process
// start. It decides solid collisions and trigger contacts alike; a change
// takes effect at the next physics step of every world. Layers outside 0..31
// are ignored by setLayerCollision and collide with nothing.
void setLayerCollision(int a, int b, bool collide);
bool layerCollides(int a, int b);
// Back to all pairs colliding (tests that need a clean process state).
void resetLayerCollisions();
// Scene files may carry the section "layerCollisions": {"ignore": [[8, 12], ...]}:
// each load of such a scene switches the listed pairs off and leaves the other
// pairs as they are (switches made at run time outlive scene loads).

struct RayHit {
  Collider* collider = nullptr;  // valid until the end of the frame; keep a Ref beyond
  Vec2 point;                    // world point where the ray enters the collider
  float distance = 0;            // from the origin, in metres
  bool hit = false;
  Vec2 normal;  // surface normal at the point (zero when the origin is inside)
};

class Physics final : public System, public PhysicsLink {
 public:
  explicit Physics(World& world);
  ~Physics() override;
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  // The physics system of a world (every World makes one).
  static Physics& of(World& world);

  void fixedStep(float dt) override;

  // The first collider along the ray from origin in direction (need not be
  // unit length) within distance, among colliders whose object's layer is in
  // layerMask (bit n = layer n). Trigger areas count. A collider containing
  // the origin is hit at distance 0. Colliders switched on or moved since the
  // last step are brought up to date first. Allowed from any hook, contact
  // handlers included.
  RayHit raycast(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask = kAllLayers);

  Vec2 gravity() const;
  void setGravity(Vec2 g);

  // Pairs overlapping after the last step (minus those ended since).
  size_t contactCount() const { return pairs_.list().size(); }

  // Time spent inside Box2D's own step, for benchmarks that compare a whole
  // frame with it. While a clock is set (null: none, the default) every
  // fixed step adds its b2World::Step wall time and counts one step; the
  // clock must outlive this system or be unset first.
  struct StepClock {
    double seconds = 0;
    long steps = 0;
  };
  void measureSteps(StepClock* clock) { stepClock_ = clock; }

  // Self-check for tests: true when the record kept for every broad-phase
  // proxy (see ProxyRecord) matches the fixture and collider it stands for,
  // and no record is left for a proxy that is gone. A layer changed since the
  // last step shows as a mismatch until the next step reads it.
  bool proxyRecordsHold() const;

 private:
  friend class Body;
  friend class Collider;
  friend class HingeJoint;
  class Callbacks;
  class FixtureBuilder;
  class OverlapQuery;

  // Handle indices identify live objects; a pair goes before either of its
  // colliders dies, so the generation is not needed here.
  struct Pair {
    uint64_t key;  // index of a's object << 32 | index of b's object, a's below b's
    Collider* a;   // the colliders that carry the pair (the first found in the step)
    Collider* b;
    uint32_t seen = 0;  // the step that last found it
    // Whether a component of either object overrides onContactStay, as of
    // World::creations() == hooksAt (objects gain components only by a
    // creation, and never lose one).
    bool hearsStay = false;
    uint64_t hooksAt = ~uint64_t(0);
  };
  // The pairs overlapping now: a dense list and an open-addressing index by
  // key. Both keep their memory from step to step.
  class PairSet {
   public:
    int find(uint64_t key) const;  // index in list(), or -1
    void insert(const Pair& p);
    void eraseAt(size_t i);      // the last pair moves to i
    void reserve(size_t pairs);  // room for that many pairs without growing
    std::vector<Pair>& list() { return pairs_; }
    const std::vector<Pair>& list() const { return pairs_; }

   private:
    size_t home(uint64_t key) const;
    void rehash(size_t capacity);
    std::vector<Pair> pairs_;
    std::vector<int32_t> slots_;  // -1: empty
  };
  // What the contact search needs to judge a broad-phase candidate, kept per
  // proxy id so that the walk over candidates reads one flat array instead of
  // the fixture, the collider and its object. Written when a fixture is made,
  // cleared when it goes; the layer is read again at every sync, the bounds
  // and shape of a static-world collider whenever it is moved.
  struct ProxyRecord;
  // Quiet: a stay that no component of either object would hear when it was
  // queued; delivered as a Stay only if a component was created since.
  enum class EventKind : uint8_t { Enter, Stay, Leave, Cancelled, Quiet };
  // What an event needs of its pair: the key it stands under and its carriers.
  struct PairRef {
    PairRef(const Pair& p) : key(p.key), a(p.a), b(p.b) {}  // implicit: events are queued from pairs
    uint64_t key;
    Collider* a;
    Collider* b;
  };
  struct Event {
    EventKind kind;
    PairRef pair;
    HandleId ha, hb;
  };

  // Registration, called by the components' hooks (PhysicsLink).
  void addBody(Body& b) override;
  void removeBody(Body& b) override;
  void addCollider(Collider& c) override;
  void removeCollider(Collider& c, bool destroying) override;
  void addHinge(HingeJoint& h) override;
  void removeHinge(HingeJoint& h) override;
  void releaseHinge(HingeJoint& h) override;   // destroyed now, made anew at the next step
  void rebuildCollider(Collider& c) override;  // shape parameters changed
  void applyMass(Body& b) override;
  void updateMasses();
  void createJoint(HingeJoint& h);

  void markPending(Collider& c);
  void unmarkPending(Collider& c);
  void growBroadPhaseBuffers();
  void flushPending();
  void syncTransforms();
  void writeBack();
  void applyRestRule(Body& b);
  void gatherContacts();
  // oa, ob: the index of each side's object's handle; ha, hb: each side's own handle.
  void notePair(Collider* a, uint32_t oa, HandleId ha, Collider* b, uint32_t ob, HandleId hb);
  void deliverEvents();
  void deliver(const Event& e);
  static unsigned contactHooks(Collider& c);
  static void callContact(int kind, Collider& self, Collider& other);
  bool pairStands(const PairRef& p) const;
  bool isPassing(const b2Contact* c) const;
  void notePassing(b2Contact* c);
  void forgetPassing(const b2Contact* c);
  bool cancelPendingEnter(const Pair& p);

  Body* nearestLiveBody(const GameObject& from) const override;
  void attach(Collider& c, Body* owner);
  void detach(Collider& c);
  void buildFixtures(Collider& c);
  void destroyFixtures(Collider& c);
  void noteFixture(Collider& c, b2Fixture* f);
  void refreshRecords(Collider& c, bool placement);
  uint64_t shapeKey(const Collider& c) const;
  void noteKey(Collider& c, uint64_t key);  // key: shapeKey(c)
  bool keyMayDiffer(const Collider& c) const;
  void teleport(Body& b);
  b2Body* groundBody();

  World& owner_;
  std::unique_ptr<Callbacks> callbacks_;
  std::unique_ptr<b2World> world_;
  b2Body* ground_ = nullptr;

  std::vector<Body*> bodies_;
  std::vector<Collider*> colliders_;
  std::vector<Collider*> pending_;
  std::vector<HingeJoint*> hinges_;
  bool hingesPending_ = false;

  PairSet pairs_;
  std::vector<ProxyRecord> records_;  // by proxy id
  uint32_t gatherStamp_ = 0;
  uint64_t gatherCreations_ = 0;  // owner_.creations() when the step's pairs were gathered
  std::vector<Event> events_;
  size_t eventRead_ = 0;
  bool delivering_ = false;
  StepClock* stepClock_ = nullptr;
  // One-way contacts that pass (see Collider.h), each until it stops
  // touching; few at a time, so a flat list.
  struct Passing {
    const b2Contact* contact;
    const Collider* a;
    const Collider* b;
  };
  std::vector<Passing> passing_;
  float stepDt_ = static_cast<float>(kFixedStep);
};

// ---- short forms on World::current() ----
RayHit raycast(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask = kAllLayers);

}  // namespace rf
