#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Body.h"
#include "platform/Collider.h"
#include "platform/DataFile.h"
#include "platform/Describe.h"
#include "platform/HingeJoint.h"
#include "platform/Physics.h"
#include "platform/World.h"
#include "support/AllocationCounter.h"

using namespace rf;

namespace {

// Every contact call of every PhysicsTestContacts, as "Self: enter Other".
// Shared so that the calls of destroyed objects stay readable.
std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

class PhysicsTestContacts : public Component {
 public:
  static void describe(TypeBuilder<PhysicsTestContacts>&) {}
  // Runs after the call is written down (a handler with side effects).
  std::function<void(const char* what, Collider& other)> react;

  void onContactEnter(Collider& o) override { note("enter", o); }
  void onContactStay(Collider& o) override { note("stay", o); }
  void onContactLeave(Collider& o) override { note("leave", o); }

 private:
  void note(const char* what, Collider& o) {
    journal().push_back(gameObject().name() + ": " + what + " " + o.gameObject().name());
    if (react) react(what, o);
  }
};
RF_COMPONENT(PhysicsTestContacts)

// Forces a runner's horizontal speed every physics step and checks, before
// doing so, what the previous step made of it.
class PhysicsTestRunner : public Component {
 public:
  static void describe(TypeBuilder<PhysicsTestRunner>&) {}
  Body* body = nullptr;
  std::function<float()> speed;      // the speed to force in this step
  std::function<void()> beforeStep;  // checks and scenery work
  void onPhysicsStep() override {
    if (beforeStep) beforeStep();
    body->setVelocity({speed(), body->velocity().y});
  }
};
RF_COMPONENT(PhysicsTestRunner)

// Counts contact calls without writing anything down.
class PhysicsTestCounter : public Component {
 public:
  static void describe(TypeBuilder<PhysicsTestCounter>&) {}
  int calls = 0;
  void onContactEnter(Collider&) override { ++calls; }
  void onContactStay(Collider&) override { ++calls; }
  void onContactLeave(Collider&) override { ++calls; }
};
RF_COMPONENT(PhysicsTestCounter)

using Calls = std::vector<std::string>;

Calls takeJournal() {
  Calls c;
  c.swap(journal());
  return c;
}

enum class Kind { None, Static, Kinematic, Dynamic };

const char* kindName(Kind k) {
  switch (k) {
    case Kind::None:
      return "no body";
    case Kind::Static:
      return "static";
    case Kind::Kinematic:
      return "kinematic";
    case Kind::Dynamic:
      return "dynamic";
  }
  return "?";
}

class PhysicsTest : public ::testing::Test {
 protected:
  // The layer table is process-wide: every test starts and ends with all
  // pairs colliding.
  void SetUp() override {
    resetLayerCollisions();
    journal().clear();
  }
  void TearDown() override {
    resetLayerCollisions();
    journal().clear();
  }

  // One frame of exactly one physics step.
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) world.frame(kFixedStep);
  }

  GameObject& object(const char* name, Vec2 at, int layer = 0, GameObject* parent = nullptr) {
    GameObject& o = world.createObject(name, parent);
    o.setLayer(layer);
    o.transform().setPosition({at.x, at.y, 0});
    return o;
  }
  Body& body(GameObject& o, Kind k, float gravityScale = 0) {
    Body& b = o.addComponent<Body>();
    b.setBodyType(k == Kind::Static      ? BodyType::Static
                  : k == Kind::Kinematic ? BodyType::Kinematic
                                         : BodyType::Dynamic);
    b.setGravityScale(gravityScale);
    return b;
  }
  BoxCollider& box(GameObject& o, Vec2 size, bool trigger = false) {
    auto& c = o.addComponent<BoxCollider>();
    c.setSize(size);
    c.setTrigger(trigger);
    return c;
  }
  PhysicsTestContacts& log(GameObject& o) { return o.addComponent<PhysicsTestContacts>(); }

  // A runner like the game's: layer 8, mass 1, gravity scale 5, a capsule and
  // a trigger under its feet on a child object.
  GameObject& runner(Vec2 at, bool logFeet = true) {
    GameObject& r = object("Runner", at, 8);
    Body& b = body(r, Kind::Dynamic, 5);
    b.setFreezeRotation(true);
    r.addComponent<CapsuleCollider>().setSize({0.5f, 1});
    GameObject& feet = object("Feet", {at.x, at.y - 0.5f}, 8, &r);
    box(feet, {0.4f, 0.1f}, true);
    if (logFeet) log(feet);
    return r;
  }

  World world;
};

bool contains(const Calls& calls, const std::string& call) {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// ---------------------------------------------------------------- contacts

TEST_F(PhysicsTest, ContactsNeedATriggerAndABodyOfAnyTypeOnOneSide) {
  struct Side {
    Kind kind;
    bool trigger;
  };
  struct Case {
    Side a, b;
    bool contact;
  };
  const Case cases[] = {
      {{Kind::None, true}, {Kind::None, false}, false},  // static world meets static world: never
      {{Kind::None, true}, {Kind::None, true}, false},
      {{Kind::None, true}, {Kind::Static, false}, true},
      {{Kind::None, true}, {Kind::Kinematic, false}, true},
      {{Kind::None, true}, {Kind::Dynamic, false}, true},
      {{Kind::Static, true}, {Kind::None, false}, true},  // a moving static area meets a coin
      {{Kind::Kinematic, true}, {Kind::None, true}, true},
      {{Kind::Kinematic, true}, {Kind::Static, true}, true},
      {{Kind::Kinematic, true}, {Kind::Kinematic, false}, true},
      {{Kind::Dynamic, true}, {Kind::Dynamic, false}, true},
      {{Kind::Static, false}, {Kind::Kinematic, false}, false},  // no trigger: no contact
      {{Kind::Dynamic, false}, {Kind::None, false}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(kindName(c.a.kind)) + (c.a.trigger ? " trigger" : " solid") + " with " +
                 kindName(c.b.kind) + (c.b.trigger ? " trigger" : " solid"));
    World w;
    auto make = [&](const char* name, Side s, float x) -> GameObject& {
      GameObject& o = w.createObject(name);
      o.transform().setPosition({x, 0, 0});
      if (s.kind != Kind::None) body(o, s.kind);
      box(o, {1, 1}, s.trigger);
      log(o);
      return o;
    };
    make("A", c.a, 0);
    make("B", c.b, 0.2f);
    journal().clear();
    // Which side hears a pair first depends on handle order: compare sorted.
    for (const char* what : {"enter", "stay"}) {
      w.frame(kFixedStep);
      Calls got = takeJournal();
      std::sort(got.begin(), got.end());
      const Calls expected =
          c.contact ? Calls{std::string("A: ") + what + " B", std::string("B: ") + what + " A"} : Calls{};
      EXPECT_EQ(got, expected);
    }
  }
}

TEST_F(PhysicsTest, TwoCollidersOfOneBodyNeverMeet) {
  GameObject& a = object("A", {0, 0});
  body(a, Kind::Dynamic);
  box(a, {1, 1}, true);
  log(a);
  GameObject& child = object("Child", {0, 0}, 0, &a);
  box(child, {1, 1}, true);
  log(child);
  step(2);
  EXPECT_EQ(takeJournal(), Calls{});
}

TEST_F(PhysicsTest, AnAreaCarriedByAMovingBodyEntersStaysAndLeavesStepByStep) {
  // The trigger sits on a child, 1 m ahead of a kinematic body that moves
  // 0.1 m per step; the coin (radius 0.5) is a static world collider at 0.
  GameObject& mover = object("Mover", {-4.05f, 0});
  body(mover, Kind::Kinematic).setVelocity({5, 0});
  GameObject& sensor = object("Sensor", {-3.05f, 0}, 0, &mover);
  box(sensor, {1, 1}, true);
  log(sensor);
  GameObject& coin = object("Coin", {0, 0});
  coin.addComponent<CircleCollider>().setRadius(0.5f);
  log(coin);

  for (int k = 1; k <= 45; ++k) {
    step();
    // After step k the sensor's centre is at -3.05 + 0.1 k: it overlaps the
    // coin from step 21 (-0.95) to step 40 (0.95).
    Calls expected;
    if (k == 21) expected = {"Coin: enter Sensor", "Sensor: enter Coin"};
    if (k > 21 && k <= 40) expected = {"Coin: stay Sensor", "Sensor: stay Coin"};
    if (k == 41) expected = {"Coin: leave Sensor", "Sensor: leave Coin"};
    Calls got = takeJournal();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected) << "step " << k;
  }
  EXPECT_NEAR(sensor.transform().position().x, -3.05f + 4.5f, 1e-3f);
}

TEST_F(PhysicsTest, AnObjectWithTwoCollidersMeetsAnotherOncePerStep) {
  // The runner's object carries a solid capsule and a trigger area, both
  // over the fire area and the coin; the fire area is a trigger with two
  // boxes of its own. Each object pair is one contact.
  GameObject& mover = object("Runner", {-3, 0});
  body(mover, Kind::Kinematic).setVelocity({5, 0});
  mover.addComponent<CapsuleCollider>().setSize({0.5f, 1});
  box(mover, {0.6f, 1}, true);
  log(mover);
  GameObject& fire = object("Fire", {0, 0});
  box(fire, {1, 1}, true);
  box(fire, {1, 0.5f}, true);
  log(fire);
  GameObject& coin = object("Coin", {0.5f, 0});
  auto& round = coin.addComponent<CircleCollider>();
  round.setRadius(0.3f);
  round.setTrigger(true);
  log(coin);
  std::map<std::string, int> calls;
  for (int k = 0; k < 80; ++k) {
    step();
    std::map<std::string, int> once;
    for (const std::string& c : takeJournal()) {
      ++calls[c];
      EXPECT_EQ(++once[c], 1) << c << " twice in step " << k;
    }
  }
  for (const char* c :
       {"Fire: enter Runner", "Runner: enter Fire", "Fire: leave Runner", "Runner: leave Fire",
        "Coin: enter Runner", "Runner: enter Coin", "Coin: leave Runner", "Runner: leave Coin"})
    EXPECT_EQ(calls[c], 1) << c;
  EXPECT_GT(calls["Fire: stay Runner"], 5);
  EXPECT_EQ(calls["Fire: stay Runner"], calls["Runner: stay Fire"]);
  EXPECT_EQ(calls.count("Fire: enter Coin"), 0u) << "neither side belongs to a body";
}

TEST_F(PhysicsTest, ManyPairsComeAndGoEachExactlyOnce) {
  // A 10 m area sweeps over 300 coins 0.1 m apart: some 100 pairs stand at
  // any time while others begin and end every step.
  GameObject& rig = object("Sweeper", {-15, 0});
  body(rig, Kind::Kinematic).setVelocity({10, 0});
  box(rig, {10, 1}, true);
  for (int i = 0; i < 300; ++i) {
    GameObject& coin = object(("C" + std::to_string(i)).c_str(), {0.1f * i, 0});
    coin.addComponent<CircleCollider>().setRadius(0.1f);
    log(coin);
  }
  size_t most = 0;
  for (int k = 0; k < 260; ++k) {  // 52 m: past the last coin
    step();
    most = std::max(most, world.system<Physics>()->contactCount());
  }
  EXPECT_GE(most, 100u);
  std::map<std::string, std::string> seqs;
  for (const std::string& call : takeJournal())
    seqs[call.substr(0, call.find(':'))] += call[call.find(':') + 2];
  ASSERT_EQ(seqs.size(), 300u);
  for (auto& [coin, seq] : seqs) {
    // One enter, a stay for each step in the area (10.2 m at 0.2 m a step), one leave.
    EXPECT_EQ(seq.front(), 'e') << coin;
    EXPECT_EQ(seq.back(), 'l') << coin;
    EXPECT_EQ(seq.find_first_not_of('s', 1), seq.size() - 1) << coin << " " << seq;
    EXPECT_NEAR(static_cast<double>(seq.size()), 52, 1) << coin;
  }
  EXPECT_EQ(world.system<Physics>()->contactCount(), 0u);
}

TEST_F(PhysicsTest, SwitchingOffOrDestroyingEndsContactsWithALeave) {
  struct Case {
    const char* what;
    std::function<void(World&, GameObject& area, GameObject& coin)> act;
    int stepsUntilLeave;  // 0: inside the call itself
    bool coinHearsLeave;  // false when the coin no longer has a body-carrying partner
    std::function<void(GameObject& area, GameObject& coin)> undo;  // null: cannot come back
  };
  const Case cases[] = {
      {"collider switched off",
       [](World&, GameObject&, GameObject& coin) { coin.getComponent<Collider>()->setEnabled(false); }, 0,
       true, [](GameObject&, GameObject& coin) { coin.getComponent<Collider>()->setEnabled(true); }},
      {"object switched off", [](World&, GameObject&, GameObject& coin) { coin.setActive(false); }, 0, true,
       [](GameObject&, GameObject& coin) { coin.setActive(true); }},
      {"parent switched off", [](World&, GameObject& area, GameObject&) { area.parent()->setActive(false); },
       0, true, [](GameObject& area, GameObject&) { area.parent()->setActive(true); }},
      {"destroyed at the end of the frame", [](World& w, GameObject&, GameObject& coin) { w.destroy(coin); },
       1, true, nullptr},
      {"destroyed at once", [](World& w, GameObject&, GameObject& coin) { w.destroyImmediate(coin); }, 0,
       true, nullptr},
      {"body switched off: the area is static world now",
       [](World&, GameObject& area, GameObject&) { area.parent()->getComponent<Body>()->setEnabled(false); },
       1, true, [](GameObject& area, GameObject&) { area.parent()->getComponent<Body>()->setEnabled(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetLayerCollisions();
    world.clearScene();
    GameObject& rig = object("Rig", {0, 0});
    body(rig, Kind::Kinematic);
    GameObject& area = object("Area", {0, 0}, 0, &rig);
    box(area, {2, 2}, true);
    log(area);
    GameObject& coin = object("Coin", {0.5f, 0});
    coin.addComponent<CircleCollider>().setRadius(0.25f);
    log(coin);
    step(2);
    journal().clear();

    c.act(world, area, coin);
    if (c.stepsUntilLeave > 0) {
      EXPECT_EQ(takeJournal(), Calls{}) << "nothing before the next step";
      step(c.stepsUntilLeave);
    }
    Calls got = takeJournal();
    std::sort(got.begin(), got.end());
    // A step that runs before the change is seen leaves a stay behind it.
    got.erase(
        std::remove_if(got.begin(), got.end(), [](const std::string& s) { return s.find("stay") != s.npos; }),
        got.end());
    EXPECT_EQ(got, (Calls{"Area: leave Coin", "Coin: leave Area"}));
    step(2);
    EXPECT_EQ(takeJournal(), Calls{}) << "no calls after the leave";

    if (c.undo) {
      c.undo(area, coin);
      EXPECT_EQ(takeJournal(), Calls{}) << "switching on enters at the next step";
      step();
      Calls back = takeJournal();
      std::sort(back.begin(), back.end());
      EXPECT_EQ(back, (Calls{"Area: enter Coin", "Coin: enter Area"}));
    }
  }
}

TEST_F(PhysicsTest, HandlersMaySwitchOffDestroyMoveAndRelayerWhatTheyTouch) {
  // An area with a body over five coins, each of which does something drastic
  // to itself when the area enters it.
  setLayerCollision(0, 5, false);
  GameObject& rig = object("Rig", {0, 0});
  body(rig, Kind::Kinematic);
  box(rig, {20, 2}, true);
  log(rig);
  const char* names[] = {"Off", "Destroyed", "Moved", "Relayered", "Plain"};
  for (int i = 0; i < 5; ++i) {
    GameObject& coin = object(names[i], {-6.0f + 3.0f * i, 0});
    coin.addComponent<CircleCollider>().setRadius(0.3f);
    auto& l = log(coin);
    GameObject* self = &coin;
    l.react = [this, self, i](const char* what, Collider&) {
      if (std::string(what) != "enter") return;
      if (i == 0) self->setActive(false);
      if (i == 1) world.destroy(*self);
      if (i == 2) self->transform().setPosition({100, 100, 0});
      if (i == 3) self->setLayer(5);
    };
  }
  step(4);

  // Every observer's calls about every other side read enter, stay..., leave.
  std::map<std::string, std::string> seqs;
  for (const std::string& call : takeJournal()) {
    const size_t colon = call.find(':'), space = call.rfind(' ');
    const std::string key = call.substr(0, colon) + " / " + call.substr(space + 1);
    seqs[key] += call[colon + 2];  // e, s or l
  }
  const std::map<std::string, std::string> expected = {
      {"Rig / Off", "el"},       {"Off / Rig", "el"},        // switched off inside its own enter
      {"Rig / Destroyed", "el"}, {"Destroyed / Rig", "el"},  // destroyed at the end of the first frame
      {"Rig / Moved", "el"},     {"Moved / Rig", "el"},      // gone from the area at the next step
      {"Rig / Relayered", "el"}, {"Relayered / Rig", "el"},  // its new layer does not meet the area's
      {"Rig / Plain", "esss"},   {"Plain / Rig", "esss"},
  };
  EXPECT_EQ(seqs, expected);
}

TEST_F(PhysicsTest, AHandlerSwitchingOffTheOtherSideStopsItsRemainingCalls) {
  // Four coins under one area; the first coin to hear `when` switches the area
  // off. Its pair ends with leaves; the calls still queued for the other pairs
  // are dropped, and a pair whose enter was never delivered is never heard of.
  struct Case {
    const char* when;
    const char* firstPair;   // calls of the pair whose coin reacted, per side
    const char* otherPairs;  // calls of each other heard pair, per side
  };
  const Case cases[] = {{"enter", "el", ""}, {"stay", "esl", "el"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    world.clearScene();
    GameObject& rig = object("Area", {0, 0});
    body(rig, Kind::Kinematic);
    auto& area = box(rig, {20, 2}, true);
    log(rig);
    for (int i = 0; i < 4; ++i) {
      GameObject& coin = object(("Coin" + std::to_string(i)).c_str(), {-6.0f + 3.0f * i, 0});
      coin.addComponent<CircleCollider>().setRadius(0.3f);
      const std::string when = c.when;
      log(coin).react = [&area, when](const char* what, Collider&) {
        if (what == when) area.setEnabled(false);
      };
    }
    step(3);
    std::map<std::string, std::string> seqs;  // "Observer / Other" -> e, s, l in order
    for (const std::string& call : takeJournal()) {
      const size_t colon = call.find(':'), space = call.rfind(' ');
      seqs[call.substr(0, colon) + " / " + call.substr(space + 1)] += call[colon + 2];
    }
    int first = 0, others = 0;
    for (int i = 0; i < 4; ++i) {
      const std::string coin = "Coin" + std::to_string(i);
      const std::string a = seqs["Area / " + coin], b = seqs[coin + " / Area"];
      EXPECT_EQ(a, b) << coin << ": both sides hear the same";
      if (a == c.firstPair)
        ++first;
      else if (a == c.otherPairs)
        ++others;
      else
        ADD_FAILURE() << coin << " heard " << a;
    }
    EXPECT_EQ(first, 1);
    EXPECT_EQ(others, 3);
    EXPECT_EQ(world.system<Physics>()->contactCount(), 0u);
  }
}

// ---------------------------------------------------------------- layers

TEST_F(PhysicsTest, ALayerPairSwitchedOffLetsARunnerFallThroughItsRowAndBackOnItStandsAgain) {
  struct Case {
    const char* what;
    std::function<void(GameObject&runner)> cut, restore;
  };
  const Case cases[] = {
      {"layer table", [](GameObject&) { setLayerCollision(8, 10, false); },
       [](GameObject&) { setLayerCollision(8, 10, true); }},
      {"object layer",
       [](GameObject& r) {
         r.setLayer(13);
         r.child(0)->setLayer(13);
       },
       [](GameObject& r) {
         r.setLayer(8);
         r.child(0)->setLayer(8);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    world.clearScene();
    resetLayerCollisions();
    setLayerCollision(13, 10, false);
    GameObject& floor = object("Floor", {0, -0.5f}, 9);
    box(floor, {40, 1});
    GameObject& row = object("Row", {0, 2.9f}, 10);
    box(row, {40, 0.2f});
    GameObject& r = runner({0, 3.6f});
    Body& b = *r.getComponent<Body>();
    step(40);
    ASSERT_NEAR(r.transform().position().y, 3.5f, 0.02f) << "stands on the row";
    EXPECT_EQ(b.velocity().y, 0.0f);
    EXPECT_TRUE(contains(takeJournal(), "Feet: stay Row"));

    c.cut(r);
    step();
    EXPECT_LT(b.velocity().y, 0.0f) << "falls at the next step";
    EXPECT_TRUE(contains(takeJournal(), "Feet: leave Row"));
    step(60);
    EXPECT_NEAR(r.transform().position().y, 0.5f, 0.02f) << "lands on the floor";
    EXPECT_EQ(b.velocity().y, 0.0f);
    EXPECT_TRUE(contains(takeJournal(), "Feet: enter Floor"));

    c.restore(r);
    step(10);
    EXPECT_NEAR(r.transform().position().y, 0.5f, 0.02f) << "the row above does not disturb it";
    EXPECT_EQ(b.velocity().y, 0.0f);

    r.transform().setPosition({0, 4, 0});
    step(60);
    EXPECT_NEAR(r.transform().position().y, 3.5f, 0.02f) << "stands on the row again";
    EXPECT_EQ(b.velocity().y, 0.0f);
    EXPECT_TRUE(contains(takeJournal(), "Feet: stay Row"));
  }
}

// ---------------------------------------------------------------- one-way rows

// A floor (top at 0) and a row 1.7 m up (1.5 .. 1.7) over the whole width;
// the runner's capsule is 1 m tall, so it stands at 0.5 on the floor and at
// 2.2 on the row. The game's jump starts at 14.8 m/s.
TEST_F(PhysicsTest, AOneWayRowStopsOnlyWhatComesDownOntoItFromAbove) {
  struct Case {
    const char* what;
    bool oneWay;
    float rowAngle;  // degrees; 180 turns the row's up side down
    Vec2 start, velocity;
    float endY;  // where the runner's centre comes to rest
    float apex;  // the highest its centre may go on the way
  };
  const Case cases[] = {
      {"a jump from under a solid row is cut short", false, 0, {0, 0.5f}, {0, 14.8f}, 0.5f, 1.01f},
      {"a jump from under a one-way row goes through and lands on it", true, 0, {0, 0.5f}, {0, 14.8f}, 2.2f, 3},
      {"a fall from above lands on the one-way row", true, 0, {0, 3}, {0, 0}, 2.2f, 3},
      {"a fast fall from high above still lands on it", true, 0, {0, 12}, {0, -20}, 2.2f, 12},
      {"a jump that falls short of the top falls back through", true, 0, {0, 0.5f}, {0, 10}, 0.5f, 1.5f},
      {"a body inside the row when it begins passes down through it", true, 0, {0, 1.9f}, {0, 0}, 0.5f, 1.9f},
      {"a row turned upside down stops what comes from below", true, 180, {0, 0.5f}, {0, 14.8f}, 0.5f, 1.01f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    world.clearScene();
    box(object("Floor", {0, -0.5f}, 9), {40, 1});
    GameObject& row = object("Row", {0, 1.6f}, 10);
    row.transform().setRotation(c.rowAngle);
    box(row, {40, 0.2f}).setOneWay(c.oneWay);
    GameObject& r = runner(c.start, false);
    Body& b = *r.getComponent<Body>();
    b.setVelocity(c.velocity);
    float highest = -INFINITY;
    for (int i = 0; i < 150; ++i) {
      step();
      highest = std::max(highest, r.transform().position().y);
    }
    EXPECT_LE(highest, c.apex);
    EXPECT_NEAR(r.transform().position().y, c.endY, 0.02f);
    EXPECT_EQ(b.velocity().y, 0.0f) << "at rest";
  }
}

TEST_F(PhysicsTest, ARunnerMeetingAOneWayRowSideOnRunsThroughIt) {
  box(object("Floor", {0, -0.5f}, 9), {80, 1});
  GameObject& row = object("Row", {10, 0.6f}, 10);
  box(row, {4, 0.6f}).setOneWay(true);  // 0.3 .. 0.9: in the runner's way
  GameObject& r = runner({0, 0.5f});
  Body& b = *r.getComponent<Body>();
  for (int i = 0; i < 150; ++i) {
    b.setVelocity({8, b.velocity().y});
    step();
  }
  EXPECT_GT(r.transform().position().x, 20) << "not stopped by the row's side";
  EXPECT_NEAR(r.transform().position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsTest, ADropThroughAOneWayRowIsNotUndoneBySwitchingItsLayerPairBackOnInside) {
  box(object("Floor", {0, -0.5f}, 9), {40, 1});
  GameObject& row = object("Row", {0, 2}, 10);
  box(row, {40, 0.2f}).setOneWay(true);
  GameObject& r = runner({0, 2.6f});
  Body& b = *r.getComponent<Body>();
  step(30);
  ASSERT_NEAR(r.transform().position().y, 2.6f, 0.02f) << "stands on the row";
  ASSERT_EQ(b.velocity().y, 0.0f);
  setLayerCollision(8, 10, false);
  step(4);
  ASSERT_LT(r.transform().position().y, 2.55f) << "sinking into the row";
  setLayerCollision(8, 10, true);  // a jump switches every row back on
  step(60);
  EXPECT_NEAR(r.transform().position().y, 0.5f, 0.02f) << "went on down to the floor";
  EXPECT_EQ(b.velocity().y, 0.0f);
  r.transform().setPosition({0, 3, 0});
  b.setVelocity({0, 0});
  step(60);
  EXPECT_NEAR(r.transform().position().y, 2.6f, 0.02f) << "and the row holds again from above";
}

TEST_F(PhysicsTest, TheLayerTableIsSymmetricAndIgnoresLayersOutOfRange) {
  EXPECT_TRUE(layerCollides(8, 10));
  setLayerCollision(10, 8, false);
  EXPECT_FALSE(layerCollides(8, 10));
  EXPECT_FALSE(layerCollides(10, 8));
  EXPECT_TRUE(layerCollides(8, 9));
  setLayerCollision(8, 10, true);
  EXPECT_TRUE(layerCollides(10, 8));
  setLayerCollision(-1, 40, false);
  EXPECT_FALSE(layerCollides(-1, 3));
  EXPECT_TRUE(layerCollides(31, 31));
}

// ---------------------------------------------------------------- bodies

TEST_F(PhysicsTest, AForceActsForOneStepWhateverTheColliderArea) {
  struct Case {
    float mass, gravityScale;
    Vec2 size;
    float expectedDv;  // change of vy over the step with the force
  };
  const float g = 9.81f * kFixedStep;
  const Case cases[] = {
      {1, 0, {1, 1}, 14.8f},
      {1, 0, {2, 2}, 14.8f},  // four times the area, same mass
      {2, 0, {1, 1}, 7.4f},
      {1, 5, {0.5f, 1}, 14.8f - 5 * g},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mass " << c.mass << " gravity scale " << c.gravityScale << " size "
                                    << c.size.x << "x" << c.size.y);
    world.clearScene();
    GameObject& o = object("Jumper", {0, 10});
    Body& b = body(o, Kind::Dynamic, c.gravityScale);
    b.setMass(c.mass);
    box(o, c.size);
    step();
    const float v0 = b.velocity().y;
    b.addForce({0, 370});
    b.addForce({0, 370});  // forces add up
    step();
    EXPECT_NEAR(b.velocity().y - v0, c.expectedDv, 1e-4f);
    const float v1 = b.velocity().y;
    step();
    EXPECT_NEAR(b.velocity().y - v1, -c.gravityScale * g, 1e-4f) << "the force is gone after one step";
  }
}

TEST_F(PhysicsTest, AnImpulseChangesTheVelocityAtOnceByImpulseOverMass) {
  GameObject& o = object("Kicked", {0, 0});
  Body& b = body(o, Kind::Dynamic);
  b.setMass(2);
  box(o, {1, 1});
  step();
  b.addImpulse({10, 4});
  EXPECT_NEAR(b.velocity().x, 5, 1e-5f);
  EXPECT_NEAR(b.velocity().y, 2, 1e-5f);
}

TEST_F(PhysicsTest, ABodyRestingOnTheFloorReadsVerticalVelocityExactlyZero) {
  // The floor is three touching 10 m tiles. Box2D alone leaves tiny vertical
  // speeds (1e-15 to 1e-8) on a body resting on a seam or running across one.
  struct Case {
    const char* shape;
    float x, speed;
  };
  const Case cases[] = {{"box", 10, 0},    {"box", 1, 7},     {"capsule", 10, 0},
                        {"capsule", 1, 7}, {"circle", 10, 0}, {"circle", 1, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shape << " from x " << c.x << " at speed " << c.speed);
    world.clearScene();
    for (int t = 0; t < 3; ++t) box(object("Floor", {5 + 10.0f * t, -0.5f}), {10, 1});
    GameObject& o = object("Resting", {c.x, 0.6f});
    Body& b = body(o, Kind::Dynamic, 5);
    b.setFreezeRotation(true);
    const std::string shape = c.shape;
    if (shape == "box") box(o, {0.5f, 1});
    if (shape == "capsule") o.addComponent<CapsuleCollider>().setSize({0.5f, 1});
    if (shape == "circle") o.addComponent<CircleCollider>().setRadius(0.5f);
    int nonZero = 0, first = -1;
    float firstV = 0;
    for (int i = 0; i < 200; ++i) {  // 28 m at speed 7
      b.setVelocity({c.speed, b.velocity().y});
      step();
      if (i >= 10 && b.velocity().y != 0.0f && nonZero++ == 0) first = i, firstV = b.velocity().y;
    }
    EXPECT_EQ(nonZero, 0) << "first at step " << first << ": vy " << firstV;
    EXPECT_NEAR(o.transform().position().y, shape == "box" ? 0.51f : 0.5f, 0.02f);
  }
}

TEST_F(PhysicsTest, ACapsuleRunsOverLeapfroggingTilesForMinutesWithoutLosingSpeed) {
  // Three touching floor tiles; the one behind the runner is moved ahead of
  // the others once passed, as the level does.
  constexpr float kTile = 3.3f;
  std::vector<GameObject*> tiles;
  for (int i = 0; i < 3; ++i) {
    GameObject& t = object("Tile", {kTile * i, -0.5f}, 9);
    box(t, {kTile, 1});
    tiles.push_back(&t);
  }
  GameObject& r = runner({0, 0.5f});
  Body& b = *r.getComponent<Body>();
  auto& run = r.addComponent<PhysicsTestRunner>();
  run.body = &b;
  float forced = 0;
  int steps = 0, slow = 0, lifted = 0, low = 0;
  std::string firstFault;
  run.speed = [&] {
    // 6 up to 9 over each game minute.
    forced = 6.0f + 3.0f * static_cast<float>(std::fmod(world.time().time, 60.0) / 60.0);
    return forced;
  };
  run.beforeStep = [&] {
    const Vec2 v = b.velocity();
    const float y = r.transform().position().y;
    if (++steps > 5) {
      auto fault = [&](int& count, const char* what) {
        if (count++ == 0 && firstFault.empty())
          firstFault = std::string(what) + " at step " + std::to_string(steps) + " x " +
                       std::to_string(r.transform().position().x) + " v " + std::to_string(v.x) + ", " +
                       std::to_string(v.y);
      };
      if (std::fabs(v.x - forced) > 1e-4f) fault(slow, "speed lost");
      if (v.y != 0) fault(lifted, "vertical motion");
      if (y < 0.48f) fault(low, "sank");
    }
    const float x = r.transform().position().x;
    for (GameObject* t : tiles) {
      if (t->transform().position().x + kTile < x - kTile) {
        float ahead = t->transform().position().x;
        for (GameObject* u : tiles) ahead = std::max(ahead, u->transform().position().x);
        t->transform().setPosition({ahead + kTile, -0.5f, 0});
      }
    }
  };
  const int frames = 3 * 60 * 60;  // three game minutes
  for (int i = 0; i < frames; ++i) world.frame(1.0 / 60);
  EXPECT_GE(steps, 8990);
  EXPECT_EQ(slow, 0) << firstFault;
  EXPECT_EQ(lifted, 0) << firstFault;
  EXPECT_EQ(low, 0) << firstFault;
  EXPECT_GT(r.transform().position().x, 1300.0f);
}

TEST_F(PhysicsTest, TransformsAndBodiesFollowEachOther) {
  GameObject& rig = object("Rig", {0, 0});
  GameObject& o = object("Mover", {0, 0}, 0, &rig);
  Body& b = body(o, Kind::Dynamic);
  box(o, {1, 1});
  b.setVelocity({2, 0});
  b.setAngularVelocity(90);
  step(50);
  EXPECT_NEAR(o.transform().position().x, 2, 1e-3f) << "written back after each step";
  EXPECT_NEAR(o.transform().rotation(), 90, 0.01f);

  rig.transform().setPosition({10, 5, 0});  // the logic moves a parent
  step();
  EXPECT_NEAR(o.transform().position().x, 12.04f, 1e-3f);
  EXPECT_NEAR(o.transform().position().y, 5, 1e-3f);
  EXPECT_NEAR(b.velocity().x, 2, 1e-4f) << "a teleport keeps the velocity";

  // A static trigger area moved by the logic onto the body meets it at the next step.
  GameObject& area = object("Area", {-20, 0});
  box(area, {1, 1}, true);
  log(area);
  step();
  EXPECT_EQ(takeJournal(), Calls{});
  area.transform().setPosition(o.transform().position());
  step();
  EXPECT_EQ(takeJournal(), Calls{"Area: enter Mover"});

  // Scaling the area's object scales its shape.
  area.transform().setPosition({-20, 0, 0});
  step();
  takeJournal();
  area.transform().setLocalScale({80, 1, 1});
  area.transform().setPosition({-20, o.transform().position().y, 0});
  step();
  EXPECT_EQ(takeJournal(), Calls{"Area: enter Mover"}) << "40 m to each side now reaches the body";
}

// A move alone only teleports a collider; a change of scale or of parent
// above it made in the same step must still reach its shape and its owner.
TEST_F(PhysicsTest, AMovedColliderFollowsAScaleOrParentChangeMadeWithTheMove) {
  GameObject& holder = object("Holder", {0, 0});
  GameObject& piece = object("Piece", {4, 0}, 1, &holder);
  const BoxCollider& shape = box(piece, {1, 1});
  GameObject& carrier = object("Carrier", {10, 0});
  Body& carried = body(carrier, Kind::Kinematic);
  GameObject& pusher = object("Pusher", {-3, 0});  // a moving body keeps the steps busy
  body(pusher, Kind::Kinematic).setVelocity({1, 0});
  auto nearEdge = [&] { return raycast({0, 0}, {1, 0}, 20, 1u << 1).distance; };
  step();
  ASSERT_NEAR(nearEdge(), 3.5f, 1e-4f);

  struct Case {
    const char* change;
    std::function<void()> apply;
    Vec2 to;  // where the piece is then moved
    float edge;
    const Body* owner;
  };
  const Case cases[] = {
      {"its parent scaled",
       [&] {
         holder.transform().setLocalScale({2, 2, 1});
       },
       {5, 0},
       4,
       nullptr},
      {"moved under a body", [&] { piece.setParent(&carrier); }, {6, 0}, 5.5f, &carried},
      {"itself scaled under the body",
       [&] {
         piece.transform().setLocalScale({3, 3, 1});
       },
       {7, 0},
       5.5f,
       &carried},
      {"back to a top object", [&] { piece.setParent(nullptr); }, {8, 0}, 6.5f, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    piece.transform().translate({0, 1, 0});  // a plain move first, seen alone
    step();
    piece.transform().translate({0, -1, 0});
    step();
    c.apply();
    piece.transform().setPosition({c.to.x, c.to.y, 0});
    step();
    EXPECT_NEAR(nearEdge(), c.edge, 1e-4f);
    EXPECT_EQ(shape.attachedBody(), c.owner);
    EXPECT_TRUE(world.system<Physics>()->proxyRecordsHold());
  }
}

TEST_F(PhysicsTest, SteadyRunningWithContactsDoesNotAllocate) {
  // A runner over leapfrogging tiles through coins that leapfrog too, with an
  // area following it: pairs begin, stay and end all the time.
  std::vector<GameObject*> pieces;
  for (int i = 0; i < 3; ++i) {
    GameObject& t = object("Tile", {4.0f * i, -0.5f}, 9);
    box(t, {4, 1});
    pieces.push_back(&t);
  }
  for (int i = 0; i < 12; ++i) {
    GameObject& c = object("Coin", {2.0f + i, 0.5f});
    auto& circle = c.addComponent<CircleCollider>();
    circle.setRadius(0.2f);
    circle.setTrigger(true);
    pieces.push_back(&c);
  }
  GameObject& r = runner({0, 0.5f}, false);
  auto& counter = r.addComponent<PhysicsTestCounter>();
  GameObject& area = object("Area", {0, 0});
  body(area, Kind::Kinematic);
  box(area, {6, 3}, true);
  auto& run = r.addComponent<PhysicsTestRunner>();
  run.body = r.getComponent<Body>();
  run.speed = [] { return 8.0f; };
  run.beforeStep = [&] {
    const Vec3 at = r.transform().position();
    area.transform().setPosition({at.x + 2, 0.5f, 0});
    for (GameObject* p : pieces) {
      const Vec3 q = p->transform().position();
      if (q.x < at.x - 6) p->transform().setPosition({q.x + 12, q.y, 0});
    }
  };
  for (int i = 0; i < 300; ++i) world.frame(1.0 / 60);
  // Counted: the physics steps alone, so that other systems of the frame do
  // not count here.
  Physics& physics = *world.system<Physics>();
  const int before = counter.calls;
  rftest::AllocationCounter allocations;
  for (int i = 0; i < 360; ++i) {
    run.onPhysicsStep();
    physics.fixedStep(static_cast<float>(kFixedStep));
  }
  EXPECT_EQ(allocations.count(), 0);
  EXPECT_GT(counter.calls - before, 300) << "the runner kept meeting coins";
}

// ---------------------------------------------------------------- ray casts

TEST_F(PhysicsTest, ARayHitsTheFirstColliderOfItsMask) {
  box(object("A", {2, 0}, 1), {1, 1});
  box(object("B", {4, 0}, 2), {1, 1});
  auto& area = object("T", {6, 0}, 3).addComponent<CircleCollider>();
  area.setRadius(0.5f);
  area.setTrigger(true);
  box(object("Off", {1, 0}, 1), {1, 1}).setEnabled(false);
  GameObject& big = object("Big", {3, 0}, 6);
  big.transform().setLocalScale({2, 2, 1});
  box(big, {1, 1});
  step();
  box(object("New", {0.8f, 0}, 5), {0.5f, 0.5f});  // not stepped yet: found all the same

  struct Case {
    Vec2 origin, dir;
    float distance;
    uint32_t mask;
    const char* expected;  // null: no hit
    float at;
  };
  const Case cases[] = {
      {{0, 0}, {1, 0}, 10, 1u << 1 | 1u << 2 | 1u << 3, "A", 1.5f},
      {{0, 0}, {1, 0}, 10, 1u << 2, "B", 3.5f},
      {{0, 0}, {1, 0}, 10, 1u << 3, "T", 5.5f},  // a trigger area counts
      {{0, 0}, {1, 0}, 10, 1u << 2 | 1u << 3, "B", 3.5f},
      {{0, 0}, {0.25f, 0}, 10, 1u << 1, "A", 1.5f},  // direction need not be unit length
      {{0, 0}, {1, 0}, 1.4f, 1u << 1, nullptr, 0},   // too short
      {{0, 0}, {-1, 0}, 10, kAllLayers, nullptr, 0},
      {{0, 0}, {1, 0}, 10, 1u << 4, nullptr, 0},
      {{2, 0.2f}, {1, 0}, 10, 1u << 1, "A", 0},  // starts inside
      {{0, 0}, {1, 0}, 10, 1u << 5, "New", 0.55f},
      {{0, 0}, {1, 0}, 10, 1u << 6, "Big", 2.0f},  // scaled to 2 x 2
      {{0, 0}, {1, 0}, 10, kAllLayers, "New", 0.55f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mask " << c.mask << " from " << c.origin.x << " dir " << c.dir.x
                                    << " length " << c.distance);
    const RayHit h = raycast(c.origin, c.dir, c.distance, c.mask);
    ASSERT_EQ(h.hit, c.expected != nullptr);
    if (!c.expected) continue;
    ASSERT_NE(h.collider, nullptr);
    EXPECT_EQ(h.collider->gameObject().name(), c.expected);
    EXPECT_NEAR(h.distance, c.at, 1e-4f);
    EXPECT_NEAR(h.point.x, c.origin.x + c.at, 1e-4f);
  }
}

// ---------------------------------------------------------------- hinges

TEST_F(PhysicsTest, AReleasedHingeLetsItsBodyFallAndSwitchedOnPinsItWhereItIs) {
  GameObject& o = object("Hanging", {0, 0});
  Body& b = body(o, Kind::Dynamic, 1);
  box(o, {0.2f, 1});
  auto& hinge = o.addComponent<HingeJoint>();
  hinge.setAnchor({0, 0.5f});
  step(50);
  EXPECT_TRUE(hinge.isHolding());
  EXPECT_NEAR(o.transform().position().y, 0, 0.02f) << "held at its top";

  hinge.setEnabled(false);
  EXPECT_FALSE(hinge.isHolding()) << "released at once";
  step(25);
  const float fallen = o.transform().position().y;
  EXPECT_LT(fallen, -1.0f) << "falls freely once released";

  hinge.setEnabled(true);
  step(25);
  EXPECT_TRUE(hinge.isHolding());
  EXPECT_NEAR(o.transform().position().y, fallen, 0.2f) << "pinned again where it was";
  EXPECT_NEAR(b.velocity().y, 0, 0.3f);
}

TEST_F(PhysicsTest, AHingeToAnotherBodyFollowsThatBody) {
  GameObject& carrier = object("Carrier", {0, 0});
  Body& cb = body(carrier, Kind::Kinematic);
  box(carrier, {1, 0.2f});
  GameObject& o = object("Hanging", {0, -0.6f});
  body(o, Kind::Dynamic, 1);
  box(o, {0.2f, 1});
  auto& hinge = o.addComponent<HingeJoint>();
  hinge.setAnchor({0, 0.5f});
  hinge.setConnectedBody(&cb);
  cb.setVelocity({3, 0});
  step(50);
  // The hinge point on the hanging body stays on the carrier's point below
  // its centre, 3 m along.
  const Vec2 pin = hinge.worldAnchor();
  EXPECT_NEAR(pin.x, carrier.transform().position().x, 0.02f);
  EXPECT_NEAR(pin.y, -0.1f, 0.02f);
  EXPECT_NEAR(carrier.transform().position().x, 3, 1e-3f);
}

// ---------------------------------------------------------------- data

TEST_F(PhysicsTest, DataFilesSetBodiesCollidersHingesAndTheLayerTable) {
  std::string error;
  GameObject* t = buildTemplateText(world, R"({
    "layer": 8,
    "components": [
      { "type": "Body", "bodyType": "kinematic", "mass": 2, "gravityScale": 0.5, "freezeRotation": true,
        "velocity": [1, 2], "linearDrag": 0.25 },
      { "type": "CapsuleCollider", "size": [2, 1], "direction": "horizontal", "isTrigger": true,
        "offset": [0, 1], "friction": 0.5 },
      { "type": "PolygonCollider", "points": [[0, 0], [2, 0], [2, 2], [1, 1], [0, 2]], "oneWay": true },
      { "type": "HingeJoint", "anchor": [0, 3] }
    ]
  })",
                                    "Thing.json", "Thing", error);
  ASSERT_NE(t, nullptr) << error;
  const Body& b = *t->getComponent<Body>();
  EXPECT_EQ(b.bodyType(), BodyType::Kinematic);
  EXPECT_EQ(b.mass(), 2);
  EXPECT_EQ(b.gravityScale(), 0.5f);
  EXPECT_TRUE(b.freezeRotation());
  EXPECT_EQ(b.velocity(), (Vec2{1, 2}));
  EXPECT_EQ(b.linearDrag(), 0.25f);
  const auto& cap = *t->getComponent<CapsuleCollider>();
  EXPECT_EQ(cap.size(), (Vec2{2, 1}));
  EXPECT_EQ(cap.direction(), CapsuleDirection::Horizontal);
  EXPECT_TRUE(cap.isTrigger());
  EXPECT_EQ(cap.offset(), (Vec2{0, 1}));
  EXPECT_EQ(cap.friction(), 0.5f);
  EXPECT_EQ(t->getComponent<PolygonCollider>()->points().size(), 5u);
  EXPECT_TRUE(t->getComponent<PolygonCollider>()->isOneWay());
  EXPECT_FALSE(cap.isOneWay());
  EXPECT_EQ(t->getComponent<HingeJoint>()->anchor(), (Vec2{0, 3}));

  GameObject& copy = world.instantiate(*t, Vec3{10, 0, 0}, 0);
  EXPECT_TRUE(copy.getComponent<Body>()->isSimulated());
  EXPECT_EQ(copy.getComponent<Body>()->velocity(), (Vec2{1, 2}));
  // The polygon is concave: a ray down at local x 1.2 meets the notch's
  // slope at y 1.2, not the convex hull's top at 2.
  const RayHit h = raycast({11.2f, 5}, {0, -1}, 10, 1u << 8);
  ASSERT_TRUE(h.hit);
  EXPECT_EQ(h.collider, copy.getComponent<PolygonCollider>());
  EXPECT_NEAR(h.point.y, 1.2f, 1e-3f);

  struct Bad {
    const char* text;
    const char* expected;
  };
  const Bad bad[] = {
      {R"({"components": [{"type": "Body", "bodyType": "flying"}]})", "Body.bodyType"},
      {R"({"components": [{"type": "CapsuleCollider", "direction": "diagonal"}]})",
       "CapsuleCollider.direction"},
      {R"({"components": [{"type": "BoxCollider", "size": [1]}]})", "BoxCollider.size"},
  };
  for (const Bad& c : bad) {
    std::string e;
    EXPECT_EQ(buildTemplateText(world, c.text, "Bad.json", "Bad", e), nullptr) << c.text;
    EXPECT_NE(e.find(c.expected), std::string::npos) << e;
  }

  std::vector<GameObject*> roots;
  ASSERT_TRUE(buildSceneText(world, R"({"objects": [], "layerCollisions": {"ignore": [[8, 12], [0, 31]]}})",
                             "S.json", roots, error))
      << error;
  EXPECT_FALSE(layerCollides(12, 8));
  EXPECT_FALSE(layerCollides(0, 31));
  EXPECT_TRUE(layerCollides(8, 9));
  EXPECT_FALSE(buildSceneText(world, R"({"objects": [], "layerCollisions": {"ignore": [[8, 40]]}})", "S.json",
                              roots, error));
  EXPECT_NE(error.find("layerCollisions"), std::string::npos) << error;
  EXPECT_NE(error.find("ignore[0]"), std::string::npos) << error;
}

}  // namespace
