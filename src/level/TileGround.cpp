/*
 * Measures the gap between two tiles at creation and reuses it at each entry to place one tile
 * ahead of the other.
 */
#include "level/TileGround.h"

#include "platform/Collider.h"
#include "platform/Describe.h"

RF_COMPONENT(TileGround)

void TileGround::describe(rf::TypeBuilder<TileGround>& d) { d.field("tile", &TileGround::tile); }

void TileGround::onCreate() {
  rf::GameObject* parent = gameObject().parent();
  if (!tile || !parent) return;
  // A length has no sign: with the parent at x 10 and the tile at -10, Dist is 20 and the tile
  // goes to 30.
  Dist = (tile->transform().position() - parent->transform().position()).length();
}

void TileGround::onContactEnter(rf::Collider& other) {
  const std::string& who = other.gameObject().name();
  if (who != "Player" && who != "Nave") return;
  rf::GameObject* parent = gameObject().parent();
  if (!tile || !parent) return;
  const rf::Vec3 at = tile->transform().position();
  tile->transform().setPosition({parent->transform().position().x + Dist, at.y, at.z});
}
