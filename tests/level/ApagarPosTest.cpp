#include "level/ApagarPos.h"

#include <gtest/gtest.h>

#include <string>

#include "LevelFixture.h"
#include "platform/Body.h"
#include "platform/World.h"

using namespace rf;
using leveltest::addBox;
using leveltest::makeObject;

namespace {

class ApagarPosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    area = &makeObject(world, "ApagarPos", {});
    addBox(*area, {2, 20}, true);
    cleanup = &area->addComponent<ApagarPos>();
  }
  // An object that has just left the clean-up area (-1 .. 1 in x): behind it
  // unless x says otherwise.
  GameObject& leaves(const std::string& name, const std::string& tag, float x = -1.5f) {
    GameObject& o = makeObject(world, name, {x, 0, 0});
    o.setTag(tag);
    cleanup->onContactLeave(addBox(o));
    return o;
  }
  void runFor(double seconds) {
    for (double t = 0; t + 1e-9 < seconds; t += 0.25) world.frame(0.25);
  }
  World world;
  GameObject* area = nullptr;
  ApagarPos* cleanup = nullptr;
};

TEST_F(ApagarPosTest, SegmentsAreDestroyedAndTheFourPooledCopiesSwitchedOff) {
  enum Fate { Destroyed, SwitchedOff, LeftAlone };
  struct Case {
    const char* name;
    const char* tag;
    Fate fate;
  };
  const Case cases[] = {
      {"Cenario 3(Clone)", "Fim", Destroyed},
      {"BolaFogo(Clone)", "Untagged", SwitchedOff},
      {"Explosion(Clone)", "Untagged", SwitchedOff},
      {"ExplosionMeteoro(Clone)", "Untagged", SwitchedOff},
      {"BalasAlien(Clone)", "Dead", SwitchedOff},
      // other pooled copies are none of the clean-up's business
      {"ExplosionBala(Clone)", "Untagged", LeftAlone},
      {"Meteoro(Clone)", "DeadNave", LeftAlone},
      {"BulletInimigo(Clone)", "Dead", LeftAlone},
      {"Explosion", "Untagged", LeftAlone},
      {"Coin", "Coins", LeftAlone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& o = leaves(c.name, c.tag);
    GameObject& part = makeObject(world, "Part", {}, &o);
    Ref<GameObject> ref(&o), partRef(&part);
    EXPECT_EQ(o.activeSelf(), c.fate != SwitchedOff);
    world.frame(1.0 / 60);
    EXPECT_EQ(bool(ref), c.fate != Destroyed);
    EXPECT_EQ(bool(partRef), c.fate != Destroyed) << "a segment goes with everything in it";
    if (ref) world.destroyImmediate(o);
  }
}

// The ship's tilt swings the area: what is seen leaving on the right has not
// been passed.
TEST_F(ApagarPosTest, WhatLeavesOnTheRightIsLeftAlone) {
  for (const char* name : {"Cenario 3(Clone)", "BolaFogo(Clone)", "Missil(Clone)"}) {
    SCOPED_TRACE(name);
    GameObject& o = leaves(name, name[0] == 'C' ? "Fim" : name[0] == 'M' ? "Missil" : "Untagged", 1.5f);
    runFor(2.25);
    EXPECT_TRUE(o.activeSelf());
    EXPECT_FALSE(o.isDestroying());
    world.destroyImmediate(o);
  }
}

TEST_F(ApagarPosTest, AMissileIsSwitchedOffTwoSecondsAfterLeaving) {
  GameObject& missile = leaves("Missil(Clone)", "Missil");
  runFor(1.75);
  EXPECT_TRUE(missile.activeSelf());
  runFor(0.25);
  EXPECT_FALSE(missile.activeSelf());
  EXPECT_FALSE(missile.isDestroying()) << "pooled: switched off, never destroyed";
}

TEST_F(ApagarPosTest, TheMissileRoutineEndsWithTheCleanUpArea) {
  struct Case {
    const char* what;
    bool destroy;
  };
  for (Case c : {Case{"switched off", false}, Case{"destroyed", true}}) {
    SCOPED_TRACE(c.what);
    GameObject& missile = leaves("Missil(Clone)", "Missil");
    runFor(1);
    if (c.destroy) {
      world.destroy(*area);
    } else {
      area->setActive(false);
    }
    runFor(2);
    EXPECT_TRUE(missile.activeSelf());
    world.destroyImmediate(missile);
    if (!c.destroy) world.destroyImmediate(*area);
    SetUp();
  }
}

// With real contacts: a missile that flies out is switched off 2 s later; one
// that goes back to its pool while inside the area (it hit something) also
// ends its contact, and must not be switched off in the middle of its next
// flight.
TEST_F(ApagarPosTest, OnlyAMissileThatFliesOutIsFollowed) {
  auto& body = area->addComponent<Body>();
  body.setBodyType(BodyType::Kinematic);
  struct Case {
    const char* how;
    bool reusedFromPool;
    bool offAfter;
  };
  for (Case c : {Case{"flies out", false, true}, Case{"back to its pool, fired again", true, false}}) {
    SCOPED_TRACE(c.how);
    GameObject& missile = makeObject(world, "Missil(Clone)", {0, 0, 0});
    missile.setTag("Missil");
    addBox(missile, {0.5f, 0.5f});
    world.frame(1.0 / 60);
    world.frame(1.0 / 60);
    if (c.reusedFromPool) {
      missile.setActive(false);
      missile.transform().setPosition({50, 0, 0});
      missile.setActive(true);
    } else {
      missile.transform().setPosition({-50, 0, 0});
    }
    runFor(2.5);
    EXPECT_EQ(missile.activeSelf(), !c.offAfter);
    world.destroyImmediate(missile);
  }
}

TEST_F(ApagarPosTest, AMissileThatIsGoneBeforeTheWaitEndsIsNoTrouble) {
  GameObject& missile = leaves("Missil(Clone)", "Missil");
  world.destroy(missile);
  runFor(3);
  EXPECT_EQ(world.routineCount(), 0u);
}

}  // namespace
