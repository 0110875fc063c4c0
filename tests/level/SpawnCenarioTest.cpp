/*
 * Checks how SpawnCenario keeps a level coming: which template it copies next, where the copy
 * lands and when it holds back. The fixture builds the scene around it; makeSpawner fills a
 * spawner while it is off, and switching it on loads the templates and draws the orders. After
 * that, place calls colocaObjeto and reports what came. Some tests hand contacts to onContactLeave
 * themselves, others let world.frame produce them. Boss flags and speed are static and the world
 * lives through a whole test, so loops over cases clear away each spawner and its segments before
 * the next.
 */
#include "level/SpawnCenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "LevelFixture.h"
#include "level/ApagarPos.h"
#include "level/CorrecaoTileBoss.h"
#include "platform/Body.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/World.h"
#include "run/PlayerController.h"
#include "support/RunStateScope.h"

using namespace rf;
using leveltest::ActivationSpot;
using leveltest::addBox;
using leveltest::makeObject;

namespace {

// Sorts its own copy and expects each value to equal its index: {2, 0, 1} becomes {0, 1, 2} and
// passes, {0, 0, 2} fails at index 1. An empty list passes too, so the length needs a check of its
// own.
bool isPermutation(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i] != static_cast<int>(i)) return false;
  return true;
}

// Orders hold numbers from 0 while template names count from 1, so k = 0 with "Cenario " gives
// "Cenario 1(Clone)".
std::string copyName(const char* prefix, int k) { return prefix + std::to_string(k + 1) + "(Clone)"; }

// The streamer's surroundings as the game scene has them: the character's
// animator, the reference point 100 units along, a label, an arena and a fade.
class SpawnCenarioTest : public ::testing::Test {
 protected:
  // The asset root comes first because the animator's controller and the templates are read from
  // it. A positive speed is needed too: at 0 or below nothing is placed.
  void SetUp() override {
    world.setAssetRoot(leveltest::assetRoot());
    Random::seed(7);
    PlayerController::SpeedGlobal = 6;
    ActivationSpot::seen().clear();

    player = &world.createObject("Player");
    player->setActive(false);
    anim = &player->addComponent<Animator>();
    anim->controller.value = "Runner";
    player->setActive(true);
    // Ground or flight is chosen through this parameter; if the controller lacks it, the test ends
    // here and not later with a puzzling wrong queue.
    ASSERT_TRUE(anim->hasParameter("Fumaca"));

    // Placed copies land at this x plus the template's own: template 1 at 21 comes to 121.
    aa = &makeObject(world, "Ref", {100, 0, 0});
    label = &world.createObject("Label").addComponent<Text>();
    label->setText("none");
    arena = &makeObject(world, "Arena", {0, -2, 3});
    arena->setActive(false);
    fade = &world.createObject("Fade");
    fade->setActive(false);
  }
  // The spawner is set up while switched off, so its creation sees the data.
  SpawnCenario& makeSpawner(int cenario, int nave, std::vector<int> abertura = {},
                            std::vector<int> aberturaNave = {}) {
    GameObject& o = world.createObject("SpawnCenario");
    o.setActive(false);
    auto& s = o.addComponent<SpawnCenario>();
    s.abertura = std::move(abertura);
    s.aberturaNave = std::move(aberturaNave);
    s.anim = anim;
    s.Cenario = cenario;
    s.CenarioNave = nave;
    s.aa = aa;
    s.text = label;
    s.Arena = arena;
    s.Fade = fade;
    o.setActive(true);
    return s;
  }

  std::vector<GameObject*> segments() {
    std::vector<GameObject*> out;
    world.findObjectsWithTag("Fim", out);
    return out;
  }
  // Places once and returns the name of what came, or "" if nothing did.
  std::string place(SpawnCenario& s) {
    // Growth in the number of segments tells that something came, and its name is taken from the
    // end of the list, so this relies on the search returning the newest last.
    size_t before = segments().size();
    s.colocaObjeto();
    auto now = segments();
    return now.size() > before ? now.back()->name() : "";
  }
  void setFlying(bool f) { anim->setBool("Fumaca", f); }

  rftest::RunStateScope runState;  // first made, last gone: outlives the world
  World world;
  GameObject* player = nullptr;
  Animator* anim = nullptr;
  GameObject* aa = nullptr;
  Text* label = nullptr;
  GameObject* arena = nullptr;
  GameObject* fade = nullptr;
};

TEST_F(SpawnCenarioTest, CreationLoadsBothQueuesDrawsOrdersClearsBossFlagsAndPlacesNothing) {
  struct Case {
    int cenario, nave;
    uint64_t seed;
  };
  for (Case c : {Case{1, 1, 1}, Case{4, 3, 2}, Case{6, 3, 3}, Case{6, 3, 4}}) {
    SCOPED_TRACE(testing::Message() << c.cenario << "/" << c.nave << " seed " << c.seed);
    Random::seed(c.seed);
    SpawnCenario::BossActive = true;
    SpawnCenario::chaveBoss = true;
    SpawnCenario& s = makeSpawner(c.cenario, c.nave);

    EXPECT_FALSE(SpawnCenario::BossActive);
    EXPECT_FALSE(SpawnCenario::chaveBoss);
    // The sizes are asserted first: an empty order would pass isPermutation, and the loops below
    // index by these counts.
    ASSERT_EQ(s.chave.size(), size_t(c.cenario));
    ASSERT_EQ(s.chaveNave.size(), size_t(c.nave));
    EXPECT_TRUE(isPermutation(s.chave));
    EXPECT_TRUE(isPermutation(s.chaveNave));
    ASSERT_EQ(s.escolhido.cenario.size(), size_t(c.cenario));
    ASSERT_EQ(s.escolhidoNave.cenario.size(), size_t(c.nave));
    for (int k = 0; k < c.cenario; ++k) {
      GameObject* t = s.escolhido.cenario[k].get();
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->name(), "Cenario " + std::to_string(k + 1));
      EXPECT_FALSE(t->activeSelf()) << "copies must start switched off";
      // Matches the template's own x, which grows by one per number: 21 for k = 0, 26 for k = 5.
      // The flying ones run from 31 to 33.
      EXPECT_FLOAT_EQ(s.escolhido.diferenca[k], 20.0f + k + 1);
    }
    for (int k = 0; k < c.nave; ++k) {
      GameObject* t = s.escolhidoNave.cenario[k].get();
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->name(), "CenarioNave " + std::to_string(k + 1));
      EXPECT_FALSE(t->activeSelf());
      EXPECT_FLOAT_EQ(s.escolhidoNave.diferenca[k], 30.0f + k + 1);
    }
    EXPECT_EQ(s.contador, 0);
    EXPECT_EQ(s.contadorNave, 0);
    EXPECT_TRUE(segments().empty());
    world.destroyImmediate(s.gameObject());
  }
}

TEST_F(SpawnCenarioTest, EachPassOfTheGroundOrderUsesEveryTemplateOnce) {
  for (int n : {1, 4, 6}) {
    SCOPED_TRACE(n);
    SpawnCenario& s = makeSpawner(n, 1);
    std::vector<std::string> names;
    // One placement more than two passes shows the wrap: with n = 4 the ninth call, i = 8, is back
    // at position 0 and leaves contador at 1. With n = 1 every call wraps, so contador stays 0.
    for (int i = 0; i < 2 * n + 1; ++i) names.push_back(place(s));
    for (int i = 0; i < 2 * n + 1; ++i) EXPECT_EQ(names[i], copyName("Cenario ", s.chave[i % n]));
    std::set<std::string> firstPass(names.begin(), names.begin() + n);
    EXPECT_EQ(firstPass.size(), size_t(n));
    EXPECT_EQ(names[n], names[0]) << "the pass starts over";
    EXPECT_EQ(s.contador, n == 1 ? 0 : 1);
    EXPECT_EQ(s.contadorNave, 0);
    for (GameObject* g : segments()) world.destroyImmediate(*g);
    world.destroyImmediate(s.gameObject());
  }
}

TEST_F(SpawnCenarioTest, TheOpeningComesOnceInItsOrderThenTheRandomOrderFromItsStart) {
  struct Case {
    const char* name;
    std::vector<int> abertura;
    std::vector<int> kept;  // the opening as placed
    size_t logLines;        // one per number left out
  };
  const Case cases[] = {
      {"none", {}, {}, 0},
      {"two, out of number order", {3, 1}, {3, 1}, 0},
      {"one template twice", {2, 2, 5}, {2, 2, 5}, 0},
      {"numbers outside 1 .. 6 left out", {0, 4, 7, -2, 6}, {4, 6}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Capture has to begin before the spawner exists, because the out-of-range entries are
    // reported while it is created.
    LogCapture log;
    SpawnCenario& s = makeSpawner(6, 3, c.abertura, {});
    EXPECT_EQ(log.lines().size(), c.logLines);
    for (const std::string& line : log.lines())
      EXPECT_NE(line.find("SpawnCenario.abertura["), std::string::npos) << line;
    std::vector<std::string> names;
    const size_t count = c.kept.size() + 2 * 6;
    for (size_t i = 0; i < count; ++i) names.push_back(place(s));
    // Opening numbers count from 1 and copyName adds 1, hence the - 1: entry 3 becomes k = 2 and
    // "Cenario 3(Clone)".
    for (size_t i = 0; i < c.kept.size(); ++i) EXPECT_EQ(names[i], copyName("Cenario ", c.kept[i] - 1));
    // Two full passes of the random order follow, starting at its position 0.
    for (size_t i = c.kept.size(); i < count; ++i)
      EXPECT_EQ(names[i], copyName("Cenario ", s.chave[(i - c.kept.size()) % 6])) << i;
    for (GameObject* g : segments()) world.destroyImmediate(*g);
    world.destroyImmediate(s.gameObject());
  }
}

TEST_F(SpawnCenarioTest, FlightsAndWalksEachWalkTheirOwnOpening) {
  LogCapture log;
  // The 0 is dropped from the flying opening, so it holds only 3 and the second flight already
  // takes chaveNave[0]. The ground opening waits at its second entry meanwhile.
  SpawnCenario& s = makeSpawner(6, 3, {5, 4}, {3, 0});
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("SpawnCenario.aberturaNave[1]: 0 is out of range (1 to 3)"), std::string::npos)
      << log.lines()[0];
  EXPECT_EQ(place(s), "Cenario 5(Clone)");
  setFlying(true);
  EXPECT_EQ(place(s), "CenarioNave 3(Clone)");
  EXPECT_EQ(place(s), copyName("CenarioNave ", s.chaveNave[0]));
  setFlying(false);
  EXPECT_EQ(place(s), "Cenario 4(Clone)") << "a flight does not use up the ground opening";
  EXPECT_EQ(place(s), copyName("Cenario ", s.chave[0]));
  // A placement that finds nothing to copy uses up no opening entry.
  SpawnCenario& t = makeSpawner(6, 3, {2, 3});
  t.aa.reset();
  EXPECT_EQ(place(t), "");
  t.aa = aa;
  EXPECT_EQ(place(t), "Cenario 2(Clone)");
}

TEST_F(SpawnCenarioTest, ACopyComesAliveAtItsPlaceAheadOfTheReferencePoint) {
  SpawnCenario& s = makeSpawner(1, 1);
  aa->transform().setPosition({57, 4, 9});  // only the reference's x counts
  ASSERT_EQ(place(s), "Cenario 1(Clone)");
  GameObject* copy = segments().back();
  // Template "Cenario 1" stands at (21, 0.5, -1).
  const Vec3 expected{78, 0.5f, -1};
  // x is 57 + 21 = 78, while y and z are the template's own; the reference's 4 and 9 would show
  // here if they were added.
  EXPECT_EQ(copy->transform().position(), expected);
  EXPECT_EQ(s.vec, expected);
  EXPECT_TRUE(copy->activeSelf());
  // Its own activation ran once, already at the final place, and switched
  // its random group on.
  EXPECT_EQ(ActivationSpot::seen(), (std::vector<Vec3>{expected}));
  EXPECT_TRUE(copy->findChild("Optional/Coin")->activeInHierarchy());
  EXPECT_EQ(label->text, "Cenario 1(Clone)");
  // A second placement is a new copy: segments are not pooled.
  place(s);
  EXPECT_EQ(segments().size(), 2u);
}

TEST_F(SpawnCenarioTest, NothingIsPlacedWhileTheRunDoesNotMove) {
  for (float speed : {0.0f, -1.0f}) {
    SCOPED_TRACE(speed);
    SpawnCenario& s = makeSpawner(4, 3);
    // With the arena up, a placement at running speed would switch it off and the fade on, so both
    // staying as they are shows that the speed is checked before that step.
    arena->setActive(true);
    PlayerController::SpeedGlobal = speed;
    for (bool flying : {false, true}) {
      setFlying(flying);
      EXPECT_EQ(place(s), "");
    }
    EXPECT_EQ(s.contador, 0);
    EXPECT_EQ(s.contadorNave, 0);
    EXPECT_EQ(label->text, "none");
    EXPECT_TRUE(arena->activeSelf()) << "the arena is left alone too";
    EXPECT_FALSE(fade->activeSelf());
    PlayerController::SpeedGlobal = 6;
    setFlying(false);
    arena->setActive(false);
    world.destroyImmediate(s.gameObject());
  }
}

TEST_F(SpawnCenarioTest, FlyingAndGroundQueuesKeepTheirOwnPositions) {
  SpawnCenario& s = makeSpawner(4, 3);
  setFlying(true);
  // Four flights over three templates use positions 0, 1, 2 and 0 again, so contadorNave ends at 1
  // and the last copy is template chaveNave[0] + 1. With k = 2 it stands at (133, 8, 0).
  for (int i = 0; i < 4; ++i) EXPECT_EQ(place(s), copyName("CenarioNave ", s.chaveNave[i % 3]));
  EXPECT_EQ(s.contadorNave, 1);
  EXPECT_EQ(s.contador, 0);
  // Flying template k + 1 stands at (31 + k, 6 + k, 0).
  const int k = s.chaveNave[0];
  EXPECT_EQ(s.vec, (Vec3{131.0f + k, 6.0f + k, 0}));
  setFlying(false);
  EXPECT_EQ(place(s), copyName("Cenario ", s.chave[0])) << "the first ground segment is chave[0]";
  EXPECT_EQ(s.contador, 1);
  EXPECT_EQ(s.contadorNave, 1);
}

TEST_F(SpawnCenarioTest, BossStatesDecideWhatAPlacementBrings) {
  enum Placed { None, Ground, Flying };
  struct Case {
    const char* name;
    bool boss, key, flying, arenaOn;
    Placed placed;
    bool arenaMovedIn, arenaOnAfter, fadeOnAfter, keyAfter;
  };
  // The rows fix these rules. Flight goes on bringing flying segments whatever the boss flags say.
  // On the ground a boss stops new segments, and with the key set as well the arena is moved in
  // and the key cleared. In flight the key is kept, so the arena is still pending for a later
  // ground placement. Outside a boss, an arena still up is switched off and the fade on.
  const Case cases[] = {
      {"normal, arena still up", false, false, false, true, Ground, false, false, true, false},
      {"normal, no arena", false, false, false, false, Ground, false, false, false, false},
      {"normal, key set", false, true, false, false, Ground, false, false, false, true},
      {"normal flying, arena still up", false, false, true, true, Flying, false, false, true, false},
      {"boss, chain running out", true, false, false, false, None, false, false, false, false},
      {"boss, chain running out, flying", true, false, true, false, Flying, false, false, false, false},
      {"boss, arena pending", true, true, false, false, None, true, true, false, false},
      {"boss, arena pending, flying", true, true, true, false, Flying, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpawnCenario& s = makeSpawner(4, 3);
    // Rows share one world and may move the arena or switch the fade on, so that state is laid
    // down afresh.
    arena->transform().setPosition({0, -2, 3});
    arena->setActive(c.arenaOn);
    fade->setActive(false);
    // Written after makeSpawner, since creation clears both flags.
    SpawnCenario::BossActive = c.boss;
    SpawnCenario::chaveBoss = c.key;
    setFlying(c.flying);

    std::string got = place(s);
    std::string expected = c.placed == Ground   ? copyName("Cenario ", s.chave[0])
                           : c.placed == Flying ? copyName("CenarioNave ", s.chaveNave[0])
                                                : "";
    EXPECT_EQ(got, expected);
    EXPECT_EQ(arena->transform().position(), c.arenaMovedIn ? (Vec3{133, -2, 3}) : (Vec3{0, -2, 3}));
    EXPECT_EQ(arena->activeSelf(), c.arenaOnAfter);
    EXPECT_EQ(fade->activeSelf(), c.fadeOnAfter);
    EXPECT_EQ(SpawnCenario::chaveBoss, c.keyAfter);
    EXPECT_EQ(SpawnCenario::BossActive, c.boss);

    for (GameObject* g : segments()) world.destroyImmediate(*g);
    world.destroyImmediate(s.gameObject());
  }
}

TEST_F(SpawnCenarioTest, MovingTheArenaInSwitchesItOffAndOnSoItsPartsGoBack) {
  SpawnCenario& s = makeSpawner(4, 3);
  // Already on, the arena would see no change from being switched on again, so the placement has
  // to switch it off first for the rock to go back.
  arena->setActive(true);  // still up from a fight that was cut short
  GameObject& tile = makeObject(world, "Tile A", {0, -2, 3}, arena);
  GameObject& rock = makeObject(world, "Rock", {0, 0, 0}, &tile);
  rock.transform().setLocalPosition({1, 2, 0});
  // Off while the component is added, so its list is filled before it first wakes and records.
  tile.setActive(false);
  tile.addComponent<CorreçãoTileBoss>().Arena = {Ref<GameObject>(&rock)};
  tile.setActive(true);  // records the rock's place
  rock.transform().setLocalPosition({7, -5, 2});

  SpawnCenario::BossActive = true;
  SpawnCenario::chaveBoss = true;
  s.colocaObjeto();
  EXPECT_EQ(rock.transform().localPosition(), (Vec3{1, 2, 0}));
  EXPECT_TRUE(arena->activeInHierarchy());
  EXPECT_EQ(arena->transform().position(), (Vec3{133, -2, 3}));
  EXPECT_FALSE(SpawnCenario::chaveBoss);
  // Nothing more comes while the fight runs.
  EXPECT_EQ(place(s), "");
}

TEST_F(SpawnCenarioTest, ReshuffleEvery120GameSecondsKeepsThePositionInTheOrder) {
  SpawnCenario& s = makeSpawner(6, 3);
  // Two walks and one flight leave the queues at 2 and 1, so a reshuffle that started over at 0
  // would be noticed.
  place(s);
  place(s);
  setFlying(true);
  place(s);
  setFlying(false);
  ASSERT_EQ(s.contador, 2);
  ASSERT_EQ(s.contadorNave, 1);

  // Steps a quarter second at a time, so 119.75 is the last frame before the reshuffle is due. The
  // small tolerance stops a rounding error from adding a frame.
  auto advanceTo = [&](double t) {
    while (world.time().time + 1e-9 < t) world.frame(0.25);
  };
  const auto ground0 = s.chave, flying0 = s.chaveNave;
  advanceTo(119.75);
  EXPECT_EQ(s.chave, ground0);
  EXPECT_EQ(s.chaveNave, flying0);
  advanceTo(120);
  EXPECT_TRUE(isPermutation(s.chave));
  EXPECT_TRUE(isPermutation(s.chaveNave));
  // A new draw may happen to repeat one order, more likely the flying one with its 6 possibilities
  // for 3 numbers, so a change in either is enough.
  EXPECT_TRUE(s.chave != ground0 || s.chaveNave != flying0) << "the orders were drawn again";
  EXPECT_EQ(s.contador, 2);
  EXPECT_EQ(s.contadorNave, 1);
  EXPECT_EQ(place(s), copyName("Cenario ", s.chave[2]));
  setFlying(true);
  EXPECT_EQ(place(s), copyName("CenarioNave ", s.chaveNave[1]));

  // The routine handed over to a fresh one: the next reshuffle comes at 240 s.
  const auto ground1 = s.chave, flying1 = s.chaveNave;
  advanceTo(239.75);
  EXPECT_EQ(s.chave, ground1);
  EXPECT_EQ(s.chaveNave, flying1);
  advanceTo(240);
  EXPECT_TRUE(isPermutation(s.chave));
  EXPECT_TRUE(s.chave != ground1 || s.chaveNave != flying1);
  EXPECT_EQ(world.routineCount(), 1u);
}

// The area covers -10 .. 10; x is where the object stands when it leaves.
TEST_F(SpawnCenarioTest, WhatLeavesTheAreaIsSortedByTagAndSide) {
  struct Case {
    const char* tag;
    float x;
    bool places, switchedOff;
  };
  // Only a "Fim" left of the area asks for a segment. Bullets of three tags are switched off,
  // tested here on the right side; a "Missil" is left alone.
  for (Case c : {Case{"Fim", -10.5f, true, false}, Case{"Fim", 10.5f, false, false},
                 Case{"Bullet", 10.5f, false, true}, Case{"SuperBullet", 10.5f, false, true},
                 Case{"BulletNave", 10.5f, false, true}, Case{"Missil", -10.5f, false, false},
                 Case{"Untagged", -10.5f, false, false}}) {
    SCOPED_TRACE(std::string(c.tag) + " at " + std::to_string(c.x));
    SpawnCenario& s = makeSpawner(4, 3);
    addBox(s.gameObject(), {20, 20}, true);
    GameObject& other = makeObject(world, "Other", {c.x, 0, 0});
    other.setTag(c.tag);
    Collider& box = addBox(other);
    s.onContactLeave(box);
    EXPECT_EQ(s.contador, c.places ? 1 : 0) << "a segment passed on the left brings one segment";
    EXPECT_EQ(other.activeSelf(), !c.switchedOff);
    EXPECT_FALSE(other.isDestroying()) << "bullets go back to their pool";
    // Goes before the loop, because a "Fim" object would be in segments() too and then be
    // destroyed twice.
    world.destroyImmediate(other);
    for (GameObject* g : segments()) world.destroyImmediate(*g);
    world.destroyImmediate(s.gameObject());
  }
}

// In flight the ship tilts the body the area hangs under, and an end marker
// near the left edge is seen leaving, entering and leaving again: it has
// still passed only once.
TEST_F(SpawnCenarioTest, ASegmentSeenLeavingTwiceBringsOneSegment) {
  SpawnCenario& s = makeSpawner(4, 3);
  addBox(s.gameObject(), {20, 20}, true);
  GameObject& end = makeObject(world, "Cenario 9(Clone)", {-10.5f, 0, 0});
  end.setTag("Fim");
  Collider& box = addBox(end);
  s.onContactLeave(box);
  // The same object again: the count has to stay at 1, so passing is counted per segment and not
  // per contact.
  s.onContactLeave(box);
  EXPECT_EQ(s.contador, 1);
  GameObject& next = makeObject(world, "Cenario 8(Clone)", {-10.5f, 0, 0});
  next.setTag("Fim");
  s.onContactLeave(addBox(next));
  EXPECT_EQ(s.contador, 2) << "the next segment still counts";
}

// The road of a segment with real contacts: the streamer's area travels with
// the run, each segment that drops out of it brings exactly one new one, and
// the clean-up area behind destroys what has passed.
TEST_F(SpawnCenarioTest, SegmentsStreamThroughTheMovingAreasAndAreCleanedUp) {
  GameObject& o = world.createObject("SpawnCenario");
  o.setActive(false);
  auto& body = o.addComponent<Body>();
  body.setBodyType(BodyType::Kinematic);
  body.setVelocity({6, 0});
  auto& area = static_cast<BoxCollider&>(addBox(o, {60, 20}, true));
  area.setOffset({10, 0});  // covers x - 20 .. x + 40
  auto& s = o.addComponent<SpawnCenario>();
  s.anim = anim;
  s.Cenario = 1;  // "Cenario 1" notes every placement through its ActivationSpot
  s.CenarioNave = 1;
  // The streamer is its own reference, so each copy lands 21 ahead of where it is at that moment.
  s.aa = &o;
  s.text = label;
  s.Arena = arena;
  s.Fade = fade;
  // As a child it travels along, covering x - 31 .. x - 29. That is behind the area's back edge at
  // x - 20, so a segment leaves the area and asks for the next before the clean-up reaches it.
  GameObject& cleanup = makeObject(world, "ApagarPos", {-30, 0, 0}, &o);
  addBox(cleanup, {2, 20}, true);
  cleanup.addComponent<ApagarPos>();
  o.setActive(true);

  s.colocaObjeto();  // the start of running
  size_t most = 0;
  // 60 s at 6 units a second make 360 units; with one placement about every 42 that gives some 9,
  // so asking for 7 below leaves room.
  for (int f = 0; f < 60 * 60; ++f) {
    world.frame(1.0 / 60);
    most = std::max(most, segments().size());
  }
  const auto& at = ActivationSpot::seen();
  ASSERT_GE(at.size(), 7u);
  EXPECT_FLOAT_EQ(at[0].x, 21);
  // A segment [x - 1, x + 1] leaves the area once the area's back edge has
  // passed it: 42 units after its placement, give or take one physics step.
  for (size_t i = 1; i < at.size(); ++i) EXPECT_NEAR(at[i].x - at[i - 1].x, 42.1, 0.15) << i;
  EXPECT_LE(most, 3u) << "passed segments are destroyed";
  EXPECT_LT(segments().size(), at.size());
}

// Boarding the ship and the revive destroy every segment and then place the
// next one themselves. The destroyed segments end their contacts with the
// streamer's area, but they have not passed it: answering them would stack
// extra segments on the one just placed (and keep a boss's clean-up busy).
TEST_F(SpawnCenarioTest, SegmentsClearedInsideTheAreaDoNotAskForMore) {
  for (bool flying : {true, false}) {
    SCOPED_TRACE(flying ? "boarding" : "revive");
    GameObject& o = world.createObject("SpawnCenario");
    o.setActive(false);
    o.addComponent<Body>().setBodyType(BodyType::Kinematic);
    // No velocity here: the area stays at -20 .. 40 and both copies, somewhere in 21 .. 24, stand
    // well inside, so neither can pass it on the left.
    static_cast<BoxCollider&>(addBox(o, {60, 20}, true)).setOffset({10, 0});
    auto& s = o.addComponent<SpawnCenario>();
    s.anim = anim;
    s.Cenario = 4;
    s.CenarioNave = 3;
    s.aa = &o;
    s.text = label;
    s.Arena = arena;
    s.Fade = fade;
    o.setActive(true);
    setFlying(false);
    s.colocaObjeto();
    s.colocaObjeto();
    // Contacts must have begun before the segments go, or there would be no leaving to answer.
    for (int f = 0; f < 3; ++f) world.frame(1.0 / 60);
    ASSERT_EQ(segments().size(), 2u);

    for (GameObject* g : segments()) world.destroy(*g);
    setFlying(flying);
    s.colocaObjeto();
    for (int f = 0; f < 10; ++f) world.frame(1.0 / 60);
    auto left = segments();
    ASSERT_EQ(left.size(), 1u);
    // Boarding takes the first flying entry, the revive the third ground one, because two ground
    // segments were already placed.
    EXPECT_EQ(left[0]->name(),
              flying ? copyName("CenarioNave ", s.chaveNave[0]) : copyName("Cenario ", s.chave[2]));
    world.destroyImmediate(*left[0]);
    world.destroyImmediate(o);
  }
}

TEST_F(SpawnCenarioTest, MissingSceneDataEndsThePlacementQuietly) {
  struct Case {
    const char* unset;
    bool arenaOn;
    bool places;
  };
  // Fade is needed only when an arena still up has to be cleared, hence its two rows; a missing
  // Arena ends the placement even with nothing up. The label is optional.
  for (Case c : {Case{"anim", false, false}, Case{"aa", false, false}, Case{"Arena", false, false},
                 Case{"Fade", true, false}, Case{"Fade", false, true}, Case{"text", false, true}}) {
    SCOPED_TRACE(testing::Message() << c.unset << (c.arenaOn ? " (arena up)" : ""));
    SpawnCenario& s = makeSpawner(4, 3);
    std::string u = c.unset;
    if (u == "anim") s.anim = nullptr;
    if (u == "aa") s.aa = nullptr;
    if (u == "Arena") s.Arena = nullptr;
    if (u == "Fade") s.Fade = nullptr;
    if (u == "text") s.text = nullptr;
    arena->setActive(c.arenaOn);
    // Counts whatever lives in the world, so it also notices a copy without the "Fim" tag that
    // segments() would miss.
    const size_t objects = world.liveObjectCount();
    EXPECT_EQ(place(s) != "", c.places);
    if (!c.places) {
      EXPECT_EQ(world.liveObjectCount(), objects) << "no stray copy is left behind";
    }
    for (GameObject* g : segments()) world.destroyImmediate(*g);
    world.destroyImmediate(s.gameObject());
  }
}

TEST_F(SpawnCenarioTest, ATemplateThatDoesNotLoadStopsCreationWithoutHarm) {
  // Slots 0 to 5 fill, slot 6 asks for a seventh template and stops creation, so the flying queue
  // stays empty.
  SpawnCenario& s = makeSpawner(8, 3);  // the fixtures have six ground templates
  EXPECT_EQ(s.escolhido.cenario[5]->name(), "Cenario 6");
  EXPECT_FALSE(s.escolhido.cenario[6]);
  EXPECT_FALSE(s.escolhidoNave.cenario[0]) << "creation stopped at the missing template";
  setFlying(true);
  EXPECT_EQ(place(s), "");
  setFlying(false);
  for (int i = 0; i < 8; ++i) place(s);  // empty slots place nothing, loaded ones still come
  for (GameObject* g : segments()) EXPECT_NE(g->name().find("Cenario "), std::string::npos);
}

TEST_F(SpawnCenarioTest, AleatDrawsEachNumberOnceAndReportsWhenNoneIsLeft) {
  SpawnCenario& s = makeSpawner(1, 1);
  s.numerosJaSorteados.clear();
  std::vector<int> drawn;
  for (int i = 0; i < 5; ++i) drawn.push_back(s.aleat(5));
  EXPECT_TRUE(isPermutation(drawn));
  EXPECT_EQ(s.numerosJaSorteados, drawn);
  // A sixth draw has nothing left to give; it must not spin for ever.
  EXPECT_EQ(s.aleat(5), -1);
  EXPECT_EQ(s.aleat(0), -1);
  EXPECT_EQ(s.numerosJaSorteados, drawn);

  Fila full = s.escolhido;
  // Slot 0 of the queue passed in holds a template, yet the result must come back with three empty
  // slots and zero offsets: old entries do not carry over.
  Fila f = s.preencherFila(full, 3);
  ASSERT_EQ(f.cenario.size(), 3u);
  ASSERT_EQ(f.diferenca.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(f.cenario[i]);
    EXPECT_EQ(f.diferenca[i], 0);
  }
}

TEST_F(SpawnCenarioTest, TheSceneFileWiresTheStreamerAndTheArena) {
  ASSERT_TRUE(world.loadSceneNow("Level")) << world.lastError();
  auto* s = world.findObject("SpawnCenario")->getComponent<SpawnCenario>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->chave.size(), 6u);
  EXPECT_EQ(s->chaveNave.size(), 3u);
  EXPECT_EQ(place(*s), copyName("Cenario ", s->chave[0]));
  // Template chave[0] + 1 stands at 21 + chave[0], so with chave[0] = 3 the copy comes to 124, the
  // scene's reference being at 100.
  EXPECT_EQ(s->vec.x, 100.0f + 21 + s->chave[0]);

  SpawnCenario::BossActive = true;
  SpawnCenario::chaveBoss = true;
  s->colocaObjeto();
  GameObject* a = world.findObject("Arena");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->transform().position(), (Vec3{133, -2, 3}));
}

}  // namespace
