// The physics of a running game: one dynamic runner (a capsule and a trigger
// box at its feet) over 30 static floor tiles and 20 platform rows, 40 trigger
// areas (30 coins, 8 hazards, two long areas that follow the runner), all of
// them leapfrogging ahead as the runner passes, 10,000 fixed steps.
//
// BM_Engine steps it through rf::World (a frame of one physics step each, the
// logic moving things by transform and velocity, the engine's own contacts);
// BM_Bare builds the same bodies directly in Box2D and steps them with a
// contact listener. BM_Ratio runs both in the same process, in turn, and
// keeps the best of five rounds of each. It prints:
//   - ratio = engine_ms / bare_ms (goal: at most 1.3);
//   - engine_allocs_per_step, bare_allocs_per_step: heap allocations per
//     step once warmed up (goal: 0 on both sides);
//   - engine_x, bare_x: where the runner ends (both cover the same ground);
//   - engine_ground_calls beside bare_ground_visits: the ground test's work
//     (these should be close);
//   - engine_enter_leave_calls, bare_sensor_begin_end: enter and leave calls
//     heard in the engine (both sides of a pair count when both have a
//     handler) and Box2D's begin and end of contacts with a sensor.
//
// How the two sides are kept doing the same work:
//   - the engine's handlers are those of the game: coins, hazards, the areas
//     and the runner's body hear enter and leave only (no onContactStay), the
//     feet hear stay as well, every step, as the game's ground test does;
//   - the bare side walks the runner's contact list after every step and
//     visits what the feet touch, which is the bare form of that ground test;
//   - both move the same pieces by the same rule, and the bare side teleports
//     its two areas each step as the engine does through their transforms.
// The engine still does more than the bare side: its kinematic and static
// areas meet the static tiles, rows and coins (Box2D makes no contact between
// two non-dynamic bodies), so the ratio errs against the engine. Making the
// bare areas dynamic to get those contacts from Box2D was tried and left out:
// Box2D's sensor contacts for two large moving areas then cost the bare side
// twice the engine's time, which would flatter the engine instead.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/Body.h"
#include "platform/Collider.h"
#include "platform/Describe.h"
#include "platform/Physics.h"
#include "platform/World.h"
#include "support/Allocations.h"

using rfbench::gAllocs;
using rfbench::gCounting;

namespace {

constexpr int kSteps = 10000;
constexpr int kWarmup = 200;
constexpr float kSpeed = 8;
constexpr int kTiles = 30, kRows = 20, kCoins = 30, kHazards = 8;
constexpr float kTileW = 4, kRowW = 3, kRowGap = 6, kCoinGap = 2, kHazardGap = 7.5f;

struct Placement {
  float x, y;
};

// Where everything starts, and how far ahead it jumps once passed.
struct Layout {
  std::vector<Placement> tiles, rows, coins, hazards;
  // Tile centres run from -18 to 98 in steps of 4 with their tops at y 0, so the floor has no
  // gaps. Rows run from -10 to 104 with their tops at 3.
  Layout() {
    for (int i = 0; i < kTiles; ++i) tiles.push_back({-20 + kTileW * (i + 0.5f), -0.5f});
    for (int i = 0; i < kRows; ++i) rows.push_back({-10 + kRowGap * i, 2.9f});
    // Every third coin sits low, spanning y 0.2 to 0.8, in the path of a runner that reaches from
    // 0 to 1. The others, at 3.2 to 3.8, hang above the rows and out of its reach.
    for (int i = 0; i < kCoins; ++i) coins.push_back({3 + kCoinGap * i, i % 3 == 0 ? 0.5f : 3.5f});
    for (int i = 0; i < kHazards; ++i) hazards.push_back({5 + kHazardGap * i, 1.2f});
  }
};
const Layout kLayout;
// A period is spacing times count, so a piece that jumps lands exactly one spacing beyond the last
// of its kind: the tile at -18 goes to 102, next to the one at 98. Change a count or spacing and
// the period follows.
constexpr float kTilePeriod = kTileW * kTiles, kRowPeriod = kRowGap * kRows, kCoinPeriod = kCoinGap * kCoins,
                kHazardPeriod = kHazardGap * kHazards;
// Larger than the 16 units at which the area behind the runner ends, so a piece has passed right
// through that area before it jumps.
constexpr float kBehind = 20;  // passed this far, a piece moves one period ahead

// ---- the engine scene ----

int gEnterLeave = 0;   // enter and leave calls heard, by either side
int gGroundCalls = 0;  // the feet's enter and stay calls

// Coins, hazards, areas and the runner's body hear only enter and leave, as
// their game components do.
class BenchCounter : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<BenchCounter>&) {}
  void onContactEnter(rf::Collider&) override { ++gEnterLeave; }
  void onContactLeave(rf::Collider&) override { ++gEnterLeave; }
};
RF_COMPONENT(BenchCounter)

// The runner's feet ask every step whether they still touch something, as
// the game's ground test does.
class BenchFeet : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<BenchFeet>&) {}
  void onContactEnter(rf::Collider&) override { ++gEnterLeave, ++gGroundCalls; }
  void onContactStay(rf::Collider&) override { ++gGroundCalls; }
  void onContactLeave(rf::Collider&) override { ++gEnterLeave; }
};
RF_COMPONENT(BenchFeet)

// The runner's logic and the scenery's leapfrogging, in one physics-step hook.
class BenchRunner : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<BenchRunner>&) {}
  // Set by EngineScene after the component is added. The step hook uses body and both areas
  // without a null check, so they must be filled in before the first frame.
  rf::Body* body = nullptr;
  rf::GameObject* areas[2] = {};
  struct Piece {
    rf::GameObject* o;
    float period;
  };
  std::vector<Piece> pieces;
  // The runner's x is read once, so the areas and the jump test all work from the same position.
  // BareScene::step repeats this logic; a change to one must be made in the other or the ratio
  // compares different work.
  void onPhysicsStep() override {
    const float x = transform().position().x;
    // Only the horizontal speed is forced; the vertical one is passed back as it was, so gravity
    // and the floor still act on it.
    body->setVelocity({kSpeed, body->velocity().y});
    areas[0]->transform().setPosition({x + 5, 1, 0});
    areas[1]->transform().setPosition({x - 15, 0, 0});
    for (Piece& p : pieces) {
      rf::Vec3 at = p.o->transform().position();
      // A piece moves at most one period per step, and its height is kept.
      if (at.x < x - kBehind) p.o->transform().setPosition({at.x + p.period, at.y, 0});
    }
  }
};
RF_COMPONENT(BenchRunner)

struct EngineScene {
  rf::World world;
  rf::GameObject* runner = nullptr;

  EngineScene() {
    using namespace rf;
    auto& run = make("Runner", 0, 0.5f, 8).addComponent<BenchRunner>();
    runner = &run.gameObject();
    Body& b = runner->addComponent<Body>();
    b.setGravityScale(5);
    b.setFreezeRotation(true);
    runner->addComponent<CapsuleCollider>().setSize({0.5f, 1});
    runner->addComponent<BenchCounter>();
    GameObject& feet = make("Feet", 0, 0, 8, runner);
    BoxCollider& sole = feet.addComponent<BoxCollider>();
    sole.setTrigger(true);
    sole.setSize({0.4f, 0.1f});
    feet.addComponent<BenchFeet>();
    run.body = &b;

    for (const Placement& p : kLayout.tiles) {
      GameObject& t = make("Tile", p.x, p.y, 9);
      t.addComponent<BoxCollider>().setSize({kTileW, 1});
      run.pieces.push_back({&t, kTilePeriod});
    }
    for (const Placement& p : kLayout.rows) {
      GameObject& t = make("Row", p.x, p.y, 10);
      t.addComponent<BoxCollider>().setSize({kRowW, 0.2f});
      run.pieces.push_back({&t, kRowPeriod});
    }
    for (const Placement& p : kLayout.coins) {
      GameObject& c = make("Coin", p.x, p.y, 0);
      trigger<CircleCollider>(c).setRadius(0.3f);
      run.pieces.push_back({&c, kCoinPeriod});
    }
    for (const Placement& p : kLayout.hazards) {
      GameObject& h = make("Hazard", p.x, p.y, 0);
      trigger<BoxCollider>(h).setSize({0.5f, 0.5f});
      run.pieces.push_back({&h, kHazardPeriod});
    }
    // The streamer's area ahead (kinematic) and the clean-up area behind
    // (a static body moved by the logic).
    GameObject& ahead = make("Ahead", 5, 1, 0);
    ahead.addComponent<Body>().setBodyType(BodyType::Kinematic);
    trigger<BoxCollider>(ahead).setSize({30, 10});
    GameObject& behind = make("Behind", -15, 0, 0);
    behind.addComponent<Body>().setBodyType(BodyType::Static);
    trigger<BoxCollider>(behind).setSize({2, 40});
    run.areas[0] = &ahead;
    run.areas[1] = &behind;
  }

  rf::GameObject& make(const char* name, float x, float y, int layer, rf::GameObject* parent = nullptr) {
    rf::GameObject& o = world.createObject(name, parent);
    o.setLayer(layer);
    o.transform().setPosition({x, y, 0});
    return o;
  }
  template <class C>
  C& trigger(rf::GameObject& o) {
    C& c = o.addComponent<C>();
    c.setTrigger(true);
    o.addComponent<BenchCounter>();
    return c;
  }
  void step() { world.frame(rf::kFixedStep); }
  void resetCounts() { gEnterLeave = gGroundCalls = 0; }
  int enterLeave() const { return gEnterLeave; }
  int ground() const { return gGroundCalls; }
  float x() const { return runner->transform().position().x; }
};

// ---- the same bodies in bare Box2D ----

struct BareScene : b2ContactListener {
  b2World world{b2Vec2(0, -9.81f)};
  b2Body* runner = nullptr;
  b2Body* areas[2] = {};
  struct Piece {
    b2Body* b;
    float period;
  };
  std::vector<Piece> pieces;
  b2Fixture* feet = nullptr;
  int sensorEvents = 0;  // begin and end of contacts with a sensor
  int groundVisits = 0;  // touching contacts of the feet, visited every step

  void BeginContact(b2Contact* c) override {
    if (c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) ++sensorEvents;
  }
  void EndContact(b2Contact* c) override {
    if (c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) ++sensorEvents;
  }

  BareScene() {
    world.SetAllowSleeping(false);
    world.SetContactListener(this);
    b2BodyDef rd;
    rd.type = b2_dynamicBody;
    rd.position.Set(0, 0.5f);
    rd.fixedRotation = true;
    rd.gravityScale = 5;
    runner = world.CreateBody(&rd);
    b2CircleShape c;
    c.m_radius = 0.25f;
    c.m_p.Set(0, 0.25f);
    fixture(runner, c, false, 1);
    c.m_p.Set(0, -0.25f);
    fixture(runner, c, false, 1);
    b2PolygonShape core;
    core.SetAsBox(0.24f, 0.25f);
    fixture(runner, core, false, 1);
    b2PolygonShape feet;
    feet.SetAsBox(0.2f, 0.05f, b2Vec2(0, -0.5f), 0);
    this->feet = fixture(runner, feet, true, 0);
    b2MassData md;
    runner->GetMassData(&md);
    md.I /= md.mass;
    md.mass = 1;
    runner->SetMassData(&md);

    b2PolygonShape box;
    box.SetAsBox(kTileW / 2, 0.5f);
    for (const Placement& p : kLayout.tiles) pieces.push_back({staticBody(p, box, false), kTilePeriod});
    box.SetAsBox(kRowW / 2, 0.1f);
    for (const Placement& p : kLayout.rows) pieces.push_back({staticBody(p, box, false), kRowPeriod});
    c.m_p.SetZero();
    c.m_radius = 0.3f;
    for (const Placement& p : kLayout.coins) pieces.push_back({staticBody(p, c, true), kCoinPeriod});
    box.SetAsBox(0.25f, 0.25f);
    for (const Placement& p : kLayout.hazards) pieces.push_back({staticBody(p, box, true), kHazardPeriod});
    b2BodyDef ad;
    ad.type = b2_kinematicBody;
    ad.position.Set(5, 1);
    areas[0] = world.CreateBody(&ad);
    box.SetAsBox(15, 5);
    fixture(areas[0], box, true, 0);
    box.SetAsBox(1, 20);
    areas[1] = staticBody({-15, 0}, box, true);
  }

  b2Fixture* fixture(b2Body* b, const b2Shape& s, bool sensor, float density) {
    b2FixtureDef fd;
    fd.shape = &s;
    fd.isSensor = sensor;
    fd.density = density;
    fd.friction = 0;
    return b->CreateFixture(&fd);
  }
  b2Body* staticBody(Placement p, const b2Shape& s, bool sensor) {
    b2BodyDef bd;
    bd.position.Set(p.x, p.y);
    b2Body* b = world.CreateBody(&bd);
    fixture(b, s, sensor, 0);
    return b;
  }

  void resetCounts() { sensorEvents = groundVisits = 0; }
  int enterLeave() const { return sensorEvents; }
  int ground() const { return groundVisits; }
  float x() const { return runner->GetPosition().x; }

  void step() {
    const float x = runner->GetPosition().x;
    runner->SetLinearVelocity(b2Vec2(kSpeed, runner->GetLinearVelocity().y));
    areas[0]->SetTransform(b2Vec2(x + 5, 1), 0);
    areas[1]->SetTransform(b2Vec2(x - 15, 0), 0);
    for (Piece& p : pieces) {
      const b2Vec2 at = p.b->GetPosition();
      if (at.x < x - kBehind) p.b->SetTransform(b2Vec2(at.x + p.period, at.y), 0);
    }
    world.Step(rf::kFixedStep, 8, 3);
    // The ground test: every step, what the feet touch.
    for (b2ContactEdge* e = runner->GetContactList(); e; e = e->next) {
      b2Contact* c = e->contact;
      if (c->IsTouching() && (c->GetFixtureA() == feet || c->GetFixtureB() == feet)) ++groundVisits;
    }
  }
};

struct Run {
  double seconds;
  uint64_t allocs;
  float x;
  int enterLeave, ground;
};

// Warms up, then measures kSteps steps: time, allocations and what was heard.
template <class Scene>
Run run(Scene& s) {
  for (int i = 0; i < kWarmup; ++i) s.step();
  s.resetCounts();
  gAllocs = 0;
  gCounting = true;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kSteps; ++i) s.step();
  const auto t1 = std::chrono::steady_clock::now();
  gCounting = false;
  return {std::chrono::duration<double>(t1 - t0).count(), static_cast<uint64_t>(gAllocs.load()), s.x(),
          s.enterLeave(), s.ground()};
}

template <class Scene>
void BM_Scene(benchmark::State& state) {
  int ground = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<Scene>();
    for (int i = 0; i < kWarmup; ++i) s->step();
    state.ResumeTiming();
    for (int i = 0; i < kSteps; ++i) s->step();
    ground = s->ground();
    benchmark::DoNotOptimize(ground);
  }
  state.counters["steps"] = kSteps;
}
void BM_Engine(benchmark::State& state) { BM_Scene<EngineScene>(state); }
void BM_Bare(benchmark::State& state) { BM_Scene<BareScene>(state); }
BENCHMARK(BM_Engine)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Bare)->Unit(benchmark::kMillisecond)->Iterations(5);

// Both in turn, several rounds, the best round of each counted.
void BM_Ratio(benchmark::State& state) {
  double bestEngine = 1e9, bestBare = 1e9;
  Run e{}, b{};
  for (auto _ : state) {
    {
      EngineScene s;
      e = run(s);
      bestEngine = std::min(bestEngine, e.seconds);
    }
    {
      BareScene s;
      b = run(s);
      bestBare = std::min(bestBare, b.seconds);
    }
  }
  state.counters["engine_ms"] = bestEngine * 1e3;
  state.counters["bare_ms"] = bestBare * 1e3;
  state.counters["ratio"] = bestEngine / bestBare;
  state.counters["engine_allocs_per_step"] = static_cast<double>(e.allocs) / kSteps;
  state.counters["bare_allocs_per_step"] = static_cast<double>(b.allocs) / kSteps;
  state.counters["engine_x"] = e.x;  // both runners must cover the same ground
  state.counters["bare_x"] = b.x;
  state.counters["engine_ground_calls"] = e.ground;
  state.counters["bare_ground_visits"] = b.ground;
  state.counters["engine_enter_leave_calls"] = e.enterLeave;
  state.counters["bare_sensor_begin_end"] = b.enterLeave;
}
BENCHMARK(BM_Ratio)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
