/*
 * Checks the floor tiles that leapfrog ahead of a runner, and the boss variant that also puts its
 * parts back. A trigger area under one tile names another tile; when a visitor called Player or
 * Nave enters it, that other tile jumps a set distance ahead of the area's parent. TileGround
 * measures the distance when its area is switched on, TileBoss uses a constant. Some tests call
 * onContactEnter directly, while the minute-long run lets world frames produce the contacts.
 * Components that read their fields at creation are added to switched-off objects, which are
 * switched on last.
 */
#include "level/TileGround.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "LevelFixture.h"
#include "level/CorrecaoTileBoss.h"
#include "level/TileBoss.h"
#include "platform/Body.h"
#include "platform/World.h"

using namespace rf;
using leveltest::addBox;
using leveltest::makeObject;

namespace {

// A floor tile with its trigger area below it, as the scenes build them: the
// leapfrog component sits on the area, its parent is the tile.
template <class T>
T& tileWithArea(World& w, const std::string& name, Vec3 at, GameObject& other) {
  GameObject& t = makeObject(w, name, at);
  addBox(t, {10, 1});
  GameObject& area = makeObject(w, "Area", at, &t);
  // Adding the component to an inactive area delays its creation until `tile` is set. TileGround
  // measures Dist at creation, so switching the area on has to come last.
  area.setActive(false);
  addBox(area, {10, 4}, true);
  auto& c = area.addComponent<T>();
  c.tile = &other;
  area.setActive(true);
  return c;
}

class TileTest : public ::testing::Test {
 protected:
  World world;
};

TEST_F(TileTest, OnlyTheCharacterAndTheShipMoveTheOtherTile) {
  struct Case {
    const char* who;
    bool moves;
  };
  // Names must match in full: "Player(Clone)" begins with an accepted name and still leaves the
  // tile where it was.
  for (Case c : {Case{"Player", true}, Case{"Nave", true}, Case{"Monster", false}, Case{"Bullet", false},
                 Case{"Player(Clone)", false}}) {
    SCOPED_TRACE(c.who);
    GameObject& b = makeObject(world, "B", {10, 0, 0});
    TileGround& onA = tileWithArea<TileGround>(world, "A", {0, 0, 0}, b);
    GameObject& b2 = makeObject(world, "B2", {10, 0, 0});
    TileBoss& onA2 = tileWithArea<TileBoss>(world, "A2", {0, 0, 0}, b2);
    // Both tiles have moved on since the areas measured them.
    onA.gameObject().parent()->transform().setPosition({40, 0, 0});
    onA2.gameObject().parent()->transform().setPosition({40, 0, 0});
    GameObject& visitor = makeObject(world, c.who, {0, 0, 0});
    Collider& box = addBox(visitor);
    onA.onContactEnter(box);
    onA2.onContactEnter(box);
    // The parent now stands at 40, so the measured 10 gives 50 and the boss constant 20.787 gives
    // 60.787. A refused visitor leaves both tiles at 10.
    EXPECT_FLOAT_EQ(b.transform().position().x, c.moves ? 50.0f : 10.0f) << "10 ahead of A";
    EXPECT_FLOAT_EQ(b2.transform().position().x, c.moves ? 60.787f : 10.0f);
    EXPECT_TRUE(b2.activeSelf());
    // The fixture's world lasts through the whole loop, so these objects are removed before the
    // next case builds its own under the same names.
    for (GameObject* o : {&b, &b2, &visitor, onA.gameObject().parent(), onA2.gameObject().parent()})
      world.destroyImmediate(*o);
  }
}

TEST_F(TileTest, TheTileGoesDistAheadOfTheParentKeepingItsHeightAndDepth) {
  struct Case {
    Vec3 a, b;
    float dist;  // straight line in three dimensions
  };
  // In the last case the tiles are 2 apart in x but sqrt(4 + 9 + 36) = 7 in a straight line, so
  // the tile lands at x 47 with its y of 3 and z of 6 unchanged.
  for (Case c : {Case{{0, 0, 0}, {10, 0, 0}, 10}, Case{{5, 1, 2}, {-3, 1, 2}, 8},
                 Case{{0, 0, 0}, {6, 8, 0}, 10}, Case{{0, 0, 0}, {2, 3, 6}, 7}}) {
    GameObject& b = makeObject(world, "B", c.b);
    TileGround& onA = tileWithArea<TileGround>(world, "A", c.a, b);
    EXPECT_FLOAT_EQ(onA.Dist, c.dist);
    GameObject& player = makeObject(world, "Player", {});
    GameObject& a = *onA.gameObject().parent();
    a.transform().setPosition({40, c.a.y, c.a.z});  // the tile has moved on since
    onA.onContactEnter(addBox(player));
    EXPECT_EQ(b.transform().position(), (Vec3{40 + c.dist, c.b.y, c.b.z}));
    for (GameObject* o : {&b, &player, &a}) world.destroyImmediate(*o);
  }
}

// Two tiles that name each other make an endless floor: whatever the
// distance run, the character always has a tile under it.
TEST_F(TileTest, TwoLeapfroggingTilesCarryARunnerForAMinute) {
  GameObject& a = makeObject(world, "A", {0, 0, 0});
  GameObject& b = makeObject(world, "B", {10, 0, 0});
  // Both tiles exist before either area is switched on, because each area measures the distance to
  // the other tile at that moment.
  for (auto [tile, other] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
    addBox(*tile, {10, 1});
    GameObject& area = makeObject(world, "Area", tile->transform().position(), tile);
    area.setActive(false);
    addBox(area, {10, 4}, true);
    area.addComponent<TileGround>().tile = other;
    area.setActive(true);
  }
  GameObject& player = makeObject(world, "Player", {0, 1, 0});
  auto& body = player.addComponent<Body>();
  body.setBodyType(BodyType::Kinematic);
  // At 6 units a second the 3600 frames cover about 360 units, which is what the final check for
  // more than 350 rests on.
  body.setVelocity({6, 0});
  addBox(player, {0.5f, 1});

  for (int f = 0; f < 60 * 60; ++f) {
    world.frame(1.0 / 60);
    const float x = player.transform().position().x;
    // Half of the tile's 10 plus half of the runner's 0.5 is 5.25, the largest distance between
    // centres at which the two still touch.
    const float ax = a.transform().position().x, bx = b.transform().position().x;
    // Some part of the runner (0.5 wide) stands on a tile (10 wide).
    ASSERT_TRUE(std::fabs(x - ax) <= 5.25f || std::fabs(x - bx) <= 5.25f) << "frame " << f << " at " << x;
    // A leap takes the rear tile from 10 behind to 10 ahead, a move of 20, so the gap stays 10
    // whichever tile leads.
    ASSERT_FLOAT_EQ(std::fabs(ax - bx), 10) << "frame " << f;
  }
  EXPECT_GT(player.transform().position().x, 350);
  EXPECT_EQ(a.transform().position().y, 0);
  EXPECT_EQ(b.transform().position().y, 0);
}

TEST_F(TileTest, ABossTileIsSwitchedOffAndOnAroundTheMoveSoItsPartsGoBack) {
  GameObject& b = makeObject(world, "B", {3, -2, 1});
  GameObject& rock = makeObject(world, "Rock", {}, &b);
  rock.transform().setLocalPosition({1, 2, 0});
  // The fix-up records its parts when the tile is first switched on, so Arena is filled while the
  // tile is off and the rock already sits at (1, 2).
  b.setActive(false);
  b.addComponent<CorreçãoTileBoss>().Arena = {Ref<GameObject>(&rock)};
  b.setActive(true);
  // Displaced after the recording, so the rock can only return if the move switches the tile off.
  rock.transform().setLocalPosition({4, -1, 5});
  rock.transform().setLocalRotation(30);

  TileBoss& onA = tileWithArea<TileBoss>(world, "A", {100, -2, 1}, b);
  EXPECT_FLOAT_EQ(onA.Dist, 20.787f) << "a constant, not measured";
  GameObject& ship = makeObject(world, "Nave", {});
  onA.onContactEnter(addBox(ship));
  EXPECT_EQ(b.transform().position(), (Vec3{120.787f, -2, 1}));
  EXPECT_TRUE(b.activeSelf());
  EXPECT_EQ(rock.transform().localPosition(), (Vec3{1, 2, 0})) << "x and y as recorded, depth 0";
  EXPECT_EQ(rock.transform().localRotation(), 30) << "everything else stays";
}

TEST_F(TileTest, ArenaFixUpRestoresEachPartAndNothingBeforeCreation) {
  GameObject& tile = makeObject(world, "Tile", {50, 0, 0});
  tile.setActive(false);
  GameObject& p1 = makeObject(world, "P1", {}, &tile);
  GameObject& p2 = makeObject(world, "P2", {}, &tile);
  p1.transform().setLocalPosition({1, 2, 3});
  p2.transform().setLocalPosition({-4, 5, 0});
  auto& fix = tile.addComponent<CorreçãoTileBoss>();
  fix.Arena = {Ref<GameObject>(&p1), Ref<GameObject>(&p2)};

  // Not created yet: nothing recorded, nothing to put back.
  fix.onDeactivate();
  EXPECT_EQ(p1.transform().localPosition(), (Vec3{1, 2, 3}));

  tile.setActive(true);
  // Only x and y are recorded, in the order of Arena. P1's z of 3 is dropped, which is why it
  // comes back at depth 0 below.
  EXPECT_EQ(fix.Posicoes, (std::vector<Vec2>{{1, 2}, {-4, 5}}));
  p1.transform().setLocalPosition({9, 9, 9});
  p2.transform().setLocalPosition({-9, 0, 1});
  tile.setActive(false);
  EXPECT_EQ(p1.transform().localPosition(), (Vec3{1, 2, 0}));
  EXPECT_EQ(p2.transform().localPosition(), (Vec3{-4, 5, 0}));

  // Every switch-off restores again, also through a parent.
  GameObject& holder = makeObject(world, "Holder", {});
  tile.setParent(&holder);
  tile.setActive(true);
  p2.transform().setLocalPosition({0, 0, 0});
  // The tile itself is not switched off here; losing its active parent is enough to run the
  // restore.
  holder.setActive(false);
  EXPECT_EQ(p2.transform().localPosition(), (Vec3{-4, 5, 0}));
}

}  // namespace
