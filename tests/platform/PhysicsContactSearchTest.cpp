// The contact search's bookkeeping: the record kept per broad-phase proxy and
// the stay calls that nobody would hear.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/Body.h"
#include "platform/Collider.h"
#include "platform/Describe.h"
#include "platform/Physics.h"
#include "platform/World.h"

using namespace rf;

namespace {

// The objects an object touches now, kept from its enter and leave calls.
class PhysicsSearchTouching : public Component {
 public:
  static void describe(TypeBuilder<PhysicsSearchTouching>&) {}
  std::set<std::string> touching;
  std::function<void(Collider& other)> onEnter;
  void onContactEnter(Collider& o) override {
    touching.insert(o.gameObject().name());
    if (onEnter) onEnter(o);
  }
  void onContactLeave(Collider& o) override { touching.erase(o.gameObject().name()); }
};
RF_COMPONENT(PhysicsSearchTouching)

// Every stay call heard, as "Self stay Other".
std::vector<std::string> gStays;
class PhysicsSearchStays : public Component {
 public:
  static void describe(TypeBuilder<PhysicsSearchStays>&) {}
  void onContactStay(Collider& o) override {
    gStays.push_back(gameObject().name() + " stay " + o.gameObject().name());
  }
};
RF_COMPONENT(PhysicsSearchStays)

using Names = std::set<std::string>;

class PhysicsContactSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetLayerCollisions();
    gStays.clear();
  }
  void TearDown() override { resetLayerCollisions(); }

  void step(int n = 1) {
    for (int i = 0; i < n; ++i) world.frame(kFixedStep);
  }
  GameObject& object(const char* name, Vec2 at, GameObject* parent = nullptr) {
    GameObject& o = world.createObject(name, parent);
    o.transform().setPosition({at.x, at.y, 0});
    return o;
  }
  CircleCollider& coin(GameObject& o, float radius = 0.3f) {
    auto& c = o.addComponent<CircleCollider>();
    c.setRadius(radius);
    return c;
  }
  Physics& physics() { return *world.system<Physics>(); }

  World world;
};

TEST_F(PhysicsContactSearchTest, ProxyRecordsFollowEveryChangeOfTheirColliders) {
  // A kinematic area (a trigger box from -5 to 5) over coins of the static
  // world; every change below is made, one step runs, and then the records
  // must match the colliders and the area must touch exactly `after`.
  GameObject& rig = object("Area", {0, 0});
  rig.addComponent<Body>().setBodyType(BodyType::Kinematic);
  auto& area = rig.addComponent<BoxCollider>();
  area.setSize({10, 2});
  area.setTrigger(true);
  auto& seen = rig.addComponent<PhysicsSearchTouching>();
  GameObject& a = object("A", {-3, 0});
  auto& aShape = coin(a);
  GameObject& b = object("B", {0, 0});
  coin(b);
  GameObject& c = object("C", {3, 0});
  coin(c);
  GameObject& far = object("Far", {20, 0});
  coin(far);
  GameObject* late = nullptr;
  step();
  ASSERT_TRUE(physics().proxyRecordsHold());
  ASSERT_EQ(seen.touching, (Names{"A", "B", "C"}));

  struct Change {
    const char* what;
    std::function<void()> act;
    Names after;
  };
  const Change changes[] = {
      {"layer off", [&] { setLayerCollision(0, 7, false), b.setLayer(7); }, {"A", "C"}},
      {"layer back", [&] { b.setLayer(0); }, {"A", "B", "C"}},
      {"static collider moved out",
       [&] {
         c.transform().setPosition({20, 1, 0});
       },
       {"A", "B"}},
      {"moved in",
       [&] {
         far.transform().setPosition({4, 0, 0});
       },
       {"A", "B", "Far"}},
      {"area and coin solid", [&] { area.setTrigger(false); }, {}},
      {"area a trigger again", [&] { area.setTrigger(true); }, {"A", "B", "Far"}},
      {"shape shrunk far from the area",
       [&] {
         a.transform().setPosition({-5.6f, 0, 0});
       },
       {"B", "Far"}},
      {"radius grown back into it", [&] { aShape.setRadius(0.8f); }, {"A", "B", "Far"}},
      {"scaled down",
       [&] {
         a.transform().setLocalScale({0.5f, 0.5f, 1});
       },
       {"B", "Far"}},
      {"switched off", [&] { b.setActive(false); }, {"Far"}},
      {"switched on", [&] { b.setActive(true); }, {"B", "Far"}},
      {"collider disabled", [&] { aShape.setEnabled(false); }, {"B", "Far"}},
      {"reparented under the area's body", [&] { far.setParent(&rig, true); }, {"B"}},
      {"back to the static world", [&] { far.setParent(nullptr, true); }, {"B", "Far"}},
      {"its object given a body", [&] { b.addComponent<Body>().setBodyType(BodyType::Static); }, {"B", "Far"}},
      {"destroyed", [&] { world.destroy(b); }, {"Far"}},
      {"a new coin takes a freed proxy id",
       [&] {
         late = &object("Late", {-1, 0});
         coin(*late);
       },
       {"Far", "Late"}},
      {"the area's owner switched off", [&] { rig.getComponent<Body>()->setEnabled(false); }, {}},
      {"and on", [&] { rig.getComponent<Body>()->setEnabled(true); }, {"Far", "Late"}},
  };
  for (const Change& ch : changes) {
    SCOPED_TRACE(ch.what);
    ch.act();
    step();
    EXPECT_TRUE(physics().proxyRecordsHold());
    EXPECT_EQ(seen.touching, ch.after);
  }
}

TEST_F(PhysicsContactSearchTest, StaysGoOnlyWhereAComponentHearsThemEvenOneAddedInAHandler) {
  // Two areas on bodies: the first (made first, so its pairs come first in a
  // step) meets Trip when Trip is switched on; Trip's enter gives Quiet, which
  // lies in the second area and has heard no stay so far, a stay handler. That
  // handler hears the stay of the very step in which it was added.
  GameObject& first = object("First", {-10, 0});
  first.addComponent<Body>().setBodyType(BodyType::Kinematic);
  first.addComponent<BoxCollider>().setTrigger(true);
  GameObject& second = object("Second", {10, 0});
  second.addComponent<Body>().setBodyType(BodyType::Kinematic);
  second.addComponent<BoxCollider>().setTrigger(true);
  second.addComponent<PhysicsSearchTouching>();  // enter and leave only
  GameObject& quiet = object("Quiet", {10, 0});
  coin(quiet);
  quiet.addComponent<PhysicsSearchTouching>();
  GameObject& trip = object("Trip", {-10, 0});
  coin(trip);
  trip.addComponent<PhysicsSearchTouching>().onEnter = [&](Collider&) {
    quiet.addComponent<PhysicsSearchStays>();
  };
  trip.setActive(false);
  step(3);
  EXPECT_EQ(gStays, std::vector<std::string>{});
  EXPECT_EQ(quiet.getComponent<PhysicsSearchTouching>()->touching, Names{"Second"});

  trip.setActive(true);
  step();
  EXPECT_EQ(gStays, std::vector<std::string>{"Quiet stay Second"});
  step();
  EXPECT_EQ(gStays, (std::vector<std::string>{"Quiet stay Second", "Quiet stay Second"}));
}

}  // namespace
