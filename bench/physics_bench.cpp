// The physics of a running game: one dynamic runner over 50 static floor
// tiles and platform rows, 40 trigger areas (30 coins, 8 hazards, two long
// areas that follow the runner), all of them leapfrogging ahead as the runner
// passes, 10,000 fixed steps.
//
// BM_Engine steps it through rf::World (frame of one physics step each, the
// logic moving things by transform and velocity, the engine's own contacts);
// BM_Bare builds the same bodies directly in Box2D and steps them with a
// contact listener. BM_Ratio runs both in the same process and reports
// engine / bare (goal: at most 1.3) and the heap allocations per step of each
// once warmed up (goal for the engine: 0).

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

int gContacts = 0;

class BenchCounter : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<BenchCounter>&) {}
  void onContactEnter(rf::Collider&) override { ++gContacts; }
  // Stay calls are counted too, so this total also grows while a contact merely lasts.
  void onContactStay(rf::Collider&) override { ++gContacts; }
  void onContactLeave(rf::Collider&) override { ++gContacts; }
};
RF_COMPONENT(BenchCounter)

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
    // Placed at world height 0, half a unit below the runner's centre, which is the bottom of the
    // 1-unit capsule.
    GameObject& feet = make("Feet", 0, 0, 8, runner);
    trigger<BoxCollider>(feet).setSize({0.4f, 0.1f});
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

  // The position is set after the parent is given and in world coordinates, so a child such as the
  // feet is placed without subtracting its parent's position.
  rf::GameObject& make(const char* name, float x, float y, int layer, rf::GameObject* parent = nullptr) {
    rf::GameObject& o = world.createObject(name, parent);
    o.setLayer(layer);
    o.transform().setPosition({x, y, 0});
    return o;
  }
  // Adds a collider as a trigger with a counter on the same object, then returns the collider so
  // that the caller can size it. Solid tiles and rows don't go through here and so carry no
  // counter.
  template <class C>
  C& trigger(rf::GameObject& o) {
    C& c = o.addComponent<C>();
    c.setTrigger(true);
    o.addComponent<BenchCounter>();
    return c;
  }
  void step() { world.frame(rf::kFixedStep); }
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
  int contacts = 0;

  void BeginContact(b2Contact* c) override {
    // A pair of two sensors counts once. Box2D makes contacts only where at least one body is
    // dynamic, and the runner is the only dynamic body here, so every event counted involves it.
    if (c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) ++contacts;
  }
  void EndContact(b2Contact* c) override {
    if (c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) ++contacts;
  }

  BareScene() {
    // With sleeping off, the solver can't drop the runner from a step and make the bare figure
    // cheaper.
    world.SetAllowSleeping(false);
    // Box2D keeps this raw pointer, so the scene must stay at its address while the world is
    // stepped.
    world.SetContactListener(this);
    b2BodyDef rd;
    rd.type = b2_dynamicBody;
    rd.position.Set(0, 0.5f);
    rd.fixedRotation = true;
    rd.gravityScale = 5;
    runner = world.CreateBody(&rd);
    b2CircleShape c;
    // The capsule is made of two circles of radius 0.25 centred 0.25 above and below the middle,
    // giving 0.5 by 1 in all, with a box joining them.
    c.m_radius = 0.25f;
    c.m_p.Set(0, 0.25f);
    fixture(runner, c, false, 1);
    c.m_p.Set(0, -0.25f);
    fixture(runner, c, false, 1);
    b2PolygonShape core;
    // SetAsBox takes half sizes. At 0.24 the box is slightly narrower than the circles, so its
    // sides don't stick out past them.
    core.SetAsBox(0.24f, 0.25f);
    fixture(runner, core, false, 1);
    b2PolygonShape feet;
    // Half sizes again: this is the engine scene's 0.4 by 0.1 feet box. Its density of 0 adds
    // nothing to the runner's mass.
    feet.SetAsBox(0.2f, 0.05f, b2Vec2(0, -0.5f), 0);
    fixture(runner, feet, true, 0);
    b2MassData md;
    runner->GetMassData(&md);
    // Inertia is divided by the old mass before that is overwritten, which scales it to the new
    // mass of 1. The shapes alone give about 0.63 (two circles of 0.196 and a box of 0.24). This
    // must follow the fixtures, since adding one with density recomputes the mass.
    md.I /= md.mass;
    md.mass = 1;
    runner->SetMassData(&md);

    b2PolygonShape box;
    box.SetAsBox(kTileW / 2, 0.5f);
    for (const Placement& p : kLayout.tiles) pieces.push_back({staticBody(p, box, false), kTilePeriod});
    box.SetAsBox(kRowW / 2, 0.1f);
    for (const Placement& p : kLayout.rows) pieces.push_back({staticBody(p, box, false), kRowPeriod});
    // The circle still holds the lower cap's offset of -0.25; without this reset each coin would
    // sit that much too low.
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

  // CreateFixture clones the shape, so callers may pass a local one and resize it for the next
  // kind of piece. Zero friction on every fixture means the floor doesn't slow the runner.
  void fixture(b2Body* b, const b2Shape& s, bool sensor, float density) {
    b2FixtureDef fd;
    fd.shape = &s;
    fd.isSensor = sensor;
    fd.density = density;
    fd.friction = 0;
    b->CreateFixture(&fd);
  }
  // A b2BodyDef is static by default, and a static body needs no mass, hence the density of 0.
  b2Body* staticBody(Placement p, const b2Shape& s, bool sensor) {
    b2BodyDef bd;
    bd.position.Set(p.x, p.y);
    b2Body* b = world.CreateBody(&bd);
    fixture(b, s, sensor, 0);
    return b;
  }

  // Everything is moved before Step, because Box2D doesn't allow SetTransform while the world is
  // stepping.
  void step() {
    const float x = runner->GetPosition().x;
    runner->SetLinearVelocity(b2Vec2(kSpeed, runner->GetLinearVelocity().y));
    areas[0]->SetTransform(b2Vec2(x + 5, 1), 0);
    areas[1]->SetTransform(b2Vec2(x - 15, 0), 0);
    for (Piece& p : pieces) {
      const b2Vec2 at = p.b->GetPosition();
      if (at.x < x - kBehind) p.b->SetTransform(b2Vec2(at.x + p.period, at.y), 0);
    }
    // 8 velocity and 3 position iterations, over the same time step that the engine scene passes
    // to its frame.
    world.Step(rf::kFixedStep, 8, 3);
  }
};

struct Run {
  double seconds;
  uint64_t allocs;
  float x;
};

// Warms the scene up, then times and counts the measured steps only. The position is read through
// xOf, as the two scenes keep their runner differently, and it includes the distance covered in
// the warm-up.
template <class Scene>
Run run(Scene& s, float (*xOf)(Scene&)) {
  for (int i = 0; i < kWarmup; ++i) s.step();
  gAllocs = 0;
  gCounting = true;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kSteps; ++i) s.step();
  const auto t1 = std::chrono::steady_clock::now();
  gCounting = false;
  return {std::chrono::duration<double>(t1 - t0).count(), static_cast<uint64_t>(gAllocs.load()), xOf(s)};
}

float engineX(EngineScene& s) { return s.runner->transform().position().x; }
float bareX(BareScene& s) { return s.runner->GetPosition().x; }

void BM_Engine(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<EngineScene>();
    // Building the scene and letting its lists grow happen while the timer is paused. Each
    // iteration starts from a new scene, so all begin with the same layout.
    for (int i = 0; i < kWarmup; ++i) s->step();
    state.ResumeTiming();
    for (int i = 0; i < kSteps; ++i) s->step();
    benchmark::DoNotOptimize(gContacts);
  }
  state.counters["steps"] = kSteps;
}
BENCHMARK(BM_Engine)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Bare(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<BareScene>();
    for (int i = 0; i < kWarmup; ++i) s->step();
    state.ResumeTiming();
    for (int i = 0; i < kSteps; ++i) s->step();
    benchmark::DoNotOptimize(s->contacts);
  }
  state.counters["steps"] = kSteps;
}
BENCHMARK(BM_Bare)->Unit(benchmark::kMillisecond)->Iterations(5);

// Both in turn, several rounds, the best round of each counted.
void BM_Ratio(benchmark::State& state) {
  // Starts far above any real round, so the first round replaces it. Times keep the minimum over
  // the rounds, while allocations, distances and contacts are those of the last round.
  double bestEngine = 1e9, bestBare = 1e9;
  uint64_t engineAllocs = 0, bareAllocs = 0;
  float engineDist = 0, bareDist = 0;
  int engineContacts = 0, bareContacts = 0;
  for (auto _ : state) {
    {
      // Each scene lives in its own block, so the engine's world is gone before the bare one is
      // built and the two are never alive together.
      EngineScene e;
      // The counter is shared by all engine scenes, BM_Engine's included, so it is cleared for
      // each round. The bare scene has its own, which starts at 0. Both totals include the warm-up
      // steps.
      gContacts = 0;
      Run r = run<EngineScene>(e, engineX);
      bestEngine = std::min(bestEngine, r.seconds);
      engineAllocs = r.allocs;
      engineDist = r.x;
      engineContacts = gContacts;
    }
    {
      BareScene b;
      Run r = run<BareScene>(b, bareX);
      bestBare = std::min(bestBare, r.seconds);
      bareAllocs = r.allocs;
      bareDist = r.x;
      bareContacts = b.contacts;
    }
  }
  state.counters["engine_ms"] = bestEngine * 1e3;
  state.counters["bare_ms"] = bestBare * 1e3;
  // Taken from the two best rounds, which need not be the same round. The time the benchmark
  // itself reports covers both scenes together.
  state.counters["ratio"] = bestEngine / bestBare;
  state.counters["engine_allocs_per_step"] = static_cast<double>(engineAllocs) / kSteps;
  state.counters["bare_allocs_per_step"] = static_cast<double>(bareAllocs) / kSteps;
  state.counters["engine_x"] = engineDist;  // both runners must cover the same ground
  state.counters["bare_x"] = bareDist;
  // Not to be compared with the figure below: this one includes stay calls, while the bare
  // listener counts only begins and ends.
  state.counters["engine_contact_calls"] = engineContacts;
  state.counters["bare_sensor_events"] = bareContacts;
}
BENCHMARK(BM_Ratio)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
