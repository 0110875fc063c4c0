// The contact search's bookkeeping: the stay calls that nobody would hear.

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
