#include "level/ObjetoAleatorio.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "LevelFixture.h"
#include "level/Desativar.h"
#include "platform/Random.h"
#include "platform/TypeInfo.h"
#include "platform/World.h"

using namespace rf;
using leveltest::ActivationSpot;
using leveltest::makeObject;

namespace {

// For each draw r of 0 .. 99, a seed whose first whole-number draw in
// 0 .. 99 is r: with it the group's chance can be checked value by value.
const std::map<int, uint64_t>& seedForDraw() {
  static const std::map<int, uint64_t> seeds = [] {
    std::map<int, uint64_t> m;
    for (uint64_t s = 1; m.size() < 100 && s < 100000; ++s) {
      Random::seed(s);
      m.emplace(Random::range(0, 100), s);
    }
    return m;
  }();
  return seeds;
}

class ObjetoAleatorioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(seedForDraw().size(), 100u);
    ActivationSpot::seen().clear();
    holder = &world.createObject("Group");
    holder->setActive(false);
    for (int i = 0; i < 3; ++i) {
      GameObject& m = makeObject(world, "Member", {float(i + 1), 0, 0}, holder);
      m.addComponent<ActivationSpot>();
      m.setActive(false);
      members.push_back(&m);
    }
    group = &holder->addComponent<ObjetoAleatorio>();
    // Listed out of their order as children: the array order is what counts.
    group->objeto = {members[2], members[0], members[1]};
  }
  // Switches the group's object on with the next draw forced to r.
  bool showsWith(float probabilidade, int r) {
    holder->setActive(false);
    group->Probabilidade = probabilidade;
    Random::seed(seedForDraw().at(r));
    holder->setActive(true);
    return members[0]->activeSelf();
  }
  World world;
  GameObject* holder = nullptr;
  ObjetoAleatorio* group = nullptr;
  std::vector<GameObject*> members;
};

TEST_F(ObjetoAleatorioTest, TheGroupShowsWhenTheThresholdIsAtLeastTheDraw) {
  struct Case {
    float probabilidade;
    int r;
    bool shows;
  };
  const Case cases[] = {
      {0, 0, true},       {-0.5f, 0, false}, {0, 1, false},      {50, 50, true},
      {50.9f, 50, true},  {50, 51, false},   {49.9f, 50, false}, {99, 99, true},
      {98.9f, 99, false}, {100, 99, true},   {-1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Probabilidade " << c.probabilidade << ", draw " << c.r);
    EXPECT_EQ(showsWith(c.probabilidade, c.r), c.shows);
    for (GameObject* m : members) EXPECT_EQ(m->activeSelf(), c.shows) << "the whole group, or none of it";
  }
}

TEST_F(ObjetoAleatorioTest, OverEveryDrawAThresholdOfPShowsFloorPPlusOneTimesInAHundred) {
  struct Case {
    float probabilidade;
    int shows;
  };
  for (Case c : {Case{50, 51}, Case{0, 1}, Case{0.5f, 1}, Case{98.5f, 99}, Case{99, 100}, Case{100, 100},
                 Case{-1, 0}}) {
    SCOPED_TRACE(c.probabilidade);
    int shown = 0;
    for (int r = 0; r < 100; ++r) shown += showsWith(c.probabilidade, r);
    EXPECT_EQ(shown, c.shows);
  }
}

TEST_F(ObjetoAleatorioTest, MembersAreSwitchedOnInArrayOrderAndAllOffWithTheirHolder) {
  ASSERT_TRUE(showsWith(100, 42));
  EXPECT_EQ(ActivationSpot::seen(), (std::vector<Vec3>{{3, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
  holder->setActive(false);
  for (GameObject* m : members) EXPECT_FALSE(m->activeSelf());
  // A draw that fails leaves the group as it is: still off.
  EXPECT_FALSE(showsWith(10, 11));
}

TEST_F(ObjetoAleatorioTest, DesativarSwitchesItsOwnObjectOffWhenDataCallsIt) {
  GameObject& explosion = world.createObject("Explosion(Clone)");
  GameObject& child = makeObject(world, "Flash", {}, &explosion);
  auto& d = explosion.addComponent<Desativar>();
  const TypeDesc* type = TypeRegistry::instance().find("Desativar");
  ASSERT_NE(type, nullptr);
  const OpDesc* op = type->op("Deativar");
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->arg, ArgKind::None);
  op->call(d, {});
  EXPECT_FALSE(explosion.activeSelf());
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_FALSE(explosion.isDestroying()) << "a pooled explosion goes back, it is not destroyed";

  // By name after a delay, as an animation event or a delayed call would.
  explosion.setActive(true);
  d.invoke("Deativar", 0.5);
  world.frame(0.25);
  EXPECT_TRUE(explosion.activeSelf());
  world.frame(0.25);
  EXPECT_FALSE(explosion.activeSelf());
}

}  // namespace
