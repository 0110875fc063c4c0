#pragma once
// Which way a collider left one of the trigger areas that travel with the
// character (the streamer ahead of it, the clean-up area behind it).
//
// The areas hang under the character's body, and in flight the ship tilts
// that body: a box tens of units long then swings by a unit or two at its
// edges, so a segment's end marker near an edge is seen leaving, entering
// and leaving again while it stands still. Only a leave through the area's
// left edge means the object has been passed; the areas answer no other.

#include "platform/Collider.h"
#include "platform/Object.h"

namespace AreaEdge {

// True when the centre of other's shape is left of the centre of area's
// shape, in world x: other went out through area's left side (or was never
// anywhere else). Both are read as they stand at the call.
inline bool leftBehind(const rf::Collider& area, const rf::Collider& other) {
  const float areaX = area.gameObject().transform().transformPoint(area.offset()).x;
  const float otherX = other.gameObject().transform().transformPoint(other.offset()).x;
  return otherX < areaX;
}

}  // namespace AreaEdge
