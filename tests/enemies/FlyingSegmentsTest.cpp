// The flying segments as data: what they carry lies in the ship's band, and
// no column of their fixed hazards closes the band to a ship that steers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "enemies/SpawnMeteoro.h"
#include "enemies/SpawnMissil.h"
#include "platform/Collider.h"
#include "platform/World.h"

namespace {

constexpr float kBandLow = 6.5f, kBandHigh = 15.14f;  // the ship's centre is held in this band
constexpr float kShipHalfHeight = 0.5f, kShipHalfLength = 1;
constexpr int kFlyingSegments = 7;

struct Piece {
  float x0, x1, y0, y1;
};

// The extent of a fixed hazard (tag "DeadNave") in the segment's frame.
bool extent(const rf::GameObject& o, Piece& out) {
  const rf::Vec3 p = o.transform().position();
  if (auto* c = o.getComponent<rf::CircleCollider>()) {
    const float r = c->radius();
    out = {p.x - r, p.x + r, p.y - r, p.y + r};
    return true;
  }
  if (auto* b = o.getComponent<rf::BoxCollider>()) {
    const float w = b->size().x / 2, h = b->size().y / 2;
    out = {p.x + b->offset().x - w, p.x + b->offset().x + w, p.y + b->offset().y - h,
           p.y + b->offset().y + h};
    return true;
  }
  return false;
}

void collect(const rf::GameObject& o, std::vector<Piece>& hazards, std::vector<float>& coins, int& spawners) {
  Piece p;
  if (o.tag() == "DeadNave" && extent(o, p)) hazards.push_back(p);
  if (o.tag() == "Coins") coins.push_back(o.transform().position().y);
  if (o.getComponent<SpawnMissil>() || o.getComponent<SpawnMeteoro>()) ++spawners;
  for (const rf::GameObject* c : o.children()) collect(*c, hazards, coins, spawners);
}

TEST(FlyingSegments, EveryOneKeepsAWayOpenThroughTheBandAndItsCoinsInReach) {
  rf::World world;
  world.setAssetRoot(RUNFIRE_SOURCE_ASSETS);
  int spawners = 0;
  for (int n = 1; n <= kFlyingSegments; ++n) {
    const std::string name = "CenarioNave " + std::to_string(n);
    SCOPED_TRACE(name);
    rf::GameObject* t = world.loadTemplate(name);
    ASSERT_NE(t, nullptr) << world.lastError();
    EXPECT_EQ(t->tag(), "Fim");
    std::vector<Piece> hazards;
    std::vector<float> coins;
    collect(*t, hazards, coins, spawners);
    EXPECT_FALSE(coins.empty());
    for (float y : coins) {
      EXPECT_GE(y, kBandLow);
      EXPECT_LE(y, kBandHigh);
    }
    // Every hazard column a ship's length wide leaves room for the ship, with
    // a margin of a ship's height.
    for (const Piece& h : hazards) {
      std::vector<std::pair<float, float>> closed;
      for (const Piece& o : hazards)
        if (o.x1 > h.x0 - 2 * kShipHalfLength && o.x0 < h.x1 + 2 * kShipHalfLength)
          closed.push_back({o.y0, o.y1});
      std::sort(closed.begin(), closed.end());
      float widest = 0, from = kBandLow - kShipHalfHeight;
      for (auto [y0, y1] : closed) {
        widest = std::max(widest, y0 - from);
        from = std::max(from, y1);
      }
      widest = std::max(widest, kBandHigh + kShipHalfHeight - from);
      EXPECT_GE(widest, 4 * kShipHalfHeight) << "the column at x " << h.x0;
    }
  }
  EXPECT_GE(spawners, 4);
}

}  // namespace
