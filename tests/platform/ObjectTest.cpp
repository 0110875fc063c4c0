#include "platform/Object.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Describe.h"
#include "platform/World.h"

using namespace rf;

namespace {

// getComponent<T> keeps dynamic_cast's answer per (T, dynamic type). A cache
// keyed by anything coarser once answered a base class asked of a derived
// component wrongly, so every kind of pair is here: the type itself, its bases
// over several levels, a derived type asked of its base, unrelated types, an
// interface reached by a cross cast (a non-zero offset), and interfaces that
// dynamic_cast refuses (a private base, an ambiguous one).
struct Look {
  virtual ~Look() = default;
  int shade = 0;
};
struct LookA : Look {};
struct LookB : Look {};

class CastBase : public Component {
 public:
  static void describe(TypeBuilder<CastBase>&) {}
};
class CastMid : public CastBase {
 public:
  static void describe(TypeBuilder<CastMid>&) {}
};
class CastLeaf : public CastMid {
 public:
  static void describe(TypeBuilder<CastLeaf>&) {}
};
class CastOther : public Component {
 public:
  static void describe(TypeBuilder<CastOther>&) {}
};
// The Component part is not at the start of the object: casts move the pointer.
class CastPainted : public Look, public CastMid {
 public:
  static void describe(TypeBuilder<CastPainted>&) {}
};
class CastHidden : public Component, private Look {
 public:
  static void describe(TypeBuilder<CastHidden>&) {}
};
class CastTwice : public CastBase, public LookA, public LookB {
 public:
  static void describe(TypeBuilder<CastTwice>&) {}
};

RF_COMPONENT(CastBase)
RF_COMPONENT(CastMid)
RF_COMPONENT(CastLeaf)
RF_COMPONENT(CastOther)
RF_COMPONENT(CastPainted)
RF_COMPONENT(CastHidden)
RF_COMPONENT(CastTwice)

// Asks twice (the first answer fills the table, the second comes from it)
// and compares both with the cast and with what the table of cases says.
template <class T>
void expectCast(const GameObject& o, Component& c, bool found, const char* row, const char* asked) {
  T* cast = dynamic_cast<T*>(&c);
  EXPECT_EQ(cast != nullptr, found) << row << " as " << asked;
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(o.getComponent<T>(), cast) << row << " as " << asked << ", pass " << pass;
    EXPECT_EQ(componentAs<T>(&c), cast) << row << " as " << asked << ", pass " << pass;
  }
}

TEST(GetComponentTest, AnswersExactlyAsDynamicCastForEveryPairOfAskedAndActualType) {
  struct Case {
    const char* name;
    Component& (*add)(GameObject&);
    // found as: Component, CastBase, CastMid, CastLeaf, CastOther, Look, LookA, CastPainted
    bool as[8];
  };
  const Case cases[] = {
      {"CastBase",
       [](GameObject& o) -> Component& { return o.addComponent<CastBase>(); },
       {true, true, false, false, false, false, false, false}},
      {"CastMid",
       [](GameObject& o) -> Component& { return o.addComponent<CastMid>(); },
       {true, true, true, false, false, false, false, false}},
      {"CastLeaf",
       [](GameObject& o) -> Component& { return o.addComponent<CastLeaf>(); },
       {true, true, true, true, false, false, false, false}},
      {"CastOther",
       [](GameObject& o) -> Component& { return o.addComponent<CastOther>(); },
       {true, false, false, false, true, false, false, false}},
      {"CastPainted",
       [](GameObject& o) -> Component& { return o.addComponent<CastPainted>(); },
       {true, true, true, false, false, true, false, true}},
      {"CastHidden",
       [](GameObject& o) -> Component& { return o.addComponent<CastHidden>(); },
       {true, false, false, false, false, false, false, false}},
      {"CastTwice",
       [](GameObject& o) -> Component& { return o.addComponent<CastTwice>(); },
       {true, true, false, false, false, false, true, false}},
  };
  World world;
  // Twice over the table: the second round finds every pair already kept,
  // on other objects than those that filled it.
  for (int round = 0; round < 2; ++round)
    for (const Case& k : cases) {
      GameObject& o = world.createObject(k.name);
      Component& c = k.add(o);
      expectCast<Component>(o, c, k.as[0], k.name, "Component");
      expectCast<CastBase>(o, c, k.as[1], k.name, "CastBase");
      expectCast<CastMid>(o, c, k.as[2], k.name, "CastMid");
      expectCast<CastLeaf>(o, c, k.as[3], k.name, "CastLeaf");
      expectCast<CastOther>(o, c, k.as[4], k.name, "CastOther");
      expectCast<Look>(o, c, k.as[5], k.name, "Look");
      expectCast<LookA>(o, c, k.as[6], k.name, "LookA");
      expectCast<CastPainted>(o, c, k.as[7], k.name, "CastPainted");
    }
}

TEST(GetComponentTest, FindsTheFirstComponentTheCastAcceptsPastOthers) {
  World world;
  GameObject& o = world.createObject("Several");
  o.addComponent<CastOther>();
  o.addComponent<CastHidden>();
  auto& painted = o.addComponent<CastPainted>();
  auto& leaf = o.addComponent<CastLeaf>();
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(o.getComponent<Look>(), static_cast<Look*>(&painted));
    EXPECT_EQ(o.getComponent<CastMid>(), static_cast<CastMid*>(&painted));
    EXPECT_EQ(o.getComponent<CastLeaf>(), &leaf);
    EXPECT_EQ(o.getComponent<LookA>(), nullptr);
  }
}

// More dynamic types than the table has slots: the rest are cast every time,
// still exactly.
template <int N>
struct Many : CastBase {};
struct ManyLook : Look, CastBase {};

template <int N>
std::unique_ptr<Component> makeOne() {
  return std::make_unique<Many<N>>();
}
template <int... N>
std::vector<std::unique_ptr<Component>> makeMany(std::integer_sequence<int, N...>) {
  using Make = std::unique_ptr<Component> (*)();
  const Make makers[] = {&makeOne<N>...};  // a list, not a fold: no nesting limit
  std::vector<std::unique_ptr<Component>> v;
  for (Make m : makers) v.push_back(m());
  return v;
}

TEST(GetComponentTest, StaysExactWithMoreTypesThanTheTableHolds) {
  std::vector<std::unique_ptr<Component>> many = makeMany(std::make_integer_sequence<int, 300>{});
  many.push_back(std::make_unique<ManyLook>());
  for (int pass = 0; pass < 2; ++pass)
    for (auto& c : many) {
      EXPECT_EQ(componentAs<CastBase>(c.get()), dynamic_cast<CastBase*>(c.get()));
      EXPECT_EQ(componentAs<Look>(c.get()), dynamic_cast<Look*>(c.get()));
      EXPECT_EQ(componentAs<CastMid>(c.get()), nullptr);
    }
  EXPECT_NE(componentAs<Look>(many.back().get()), nullptr);
}

}  // namespace

// A transform whose world values are known answers its stamp from what it
// kept; a change anywhere up the chain (a move, a turn, a scale, a new
// parent) must still show as a larger stamp, the same one a fresh walk gives.
TEST(TransformStampTest, AKeptStampGrowsWithEveryChangeUpTheChain) {
  World world;
  GameObject& top = world.createObject("Top");
  GameObject& mid = world.createObject("Mid", &top);
  GameObject& leaf = world.createObject("Leaf", &mid);
  GameObject& other = world.createObject("Other");
  const std::vector<std::function<void()>> changes = {
      [&] { top.transform().setLocalPosition({1, 2, 0}); },
      [&] { top.transform().setLocalScale({2, 2, 1}); },
      [&] { mid.transform().setLocalRotation(30); },
      [&] { mid.setParent(&other); },
      [&] { other.transform().setLocalPosition({3, 0, 0}); },
      [&] { mid.setParent(nullptr, false); },
      [&] { leaf.transform().setLocalPosition({0, 1, 0}); },
  };
  for (size_t i = 0; i < changes.size(); ++i) {
    leaf.transform().position();  // kept from here on
    const uint64_t before = leaf.transform().stamp();
    EXPECT_EQ(leaf.transform().stamp(), before) << "change " << i;
    changes[i]();
    const uint64_t walked = leaf.transform().stamp();
    EXPECT_GT(walked, before) << "change " << i;
    leaf.transform().position();
    EXPECT_EQ(leaf.transform().stamp(), walked) << "change " << i;
  }
  top.transform().position();
  leaf.transform().position();
  const uint64_t kept = leaf.transform().stamp();
  other.transform().setLocalPosition({9, 9, 0});  // no longer above the leaf
  EXPECT_EQ(leaf.transform().stamp(), kept);
}
