/*
 * Answers the character's or the ship's entry by placing a tile relative to this object's parent,
 * not to where the tile was, so a repeated entry gives the same place.
 */
#include "level/TileBoss.h"

#include "platform/Collider.h"
#include "platform/Describe.h"

RF_COMPONENT(TileBoss)

namespace {
// The width of one arena tile.
constexpr float kArenaTileDistance = 20.787f;
}  // namespace

void TileBoss::describe(rf::TypeBuilder<TileBoss>& d) { d.field("tile", &TileBoss::tile); }

void TileBoss::onCreate() { Dist = kArenaTileDistance; }

void TileBoss::onContactEnter(rf::Collider& other) {
  const std::string& who = other.gameObject().name();
  if (who != "Player" && who != "Nave") return;
  rf::GameObject* parent = gameObject().parent();
  if (!tile || !parent) return;
  // Deactivation handlers run while the tile is at its old position, activation handlers at the
  // new one.
  tile->setActive(false);
  const rf::Vec3 at = tile->transform().position();
  tile->transform().setPosition({parent->transform().position().x + Dist, at.y, at.z});
  tile->setActive(true);
}
