#pragma once
// HitRecord: what last hurt the character, for run reports (the headless
// program's causes of death and of lost ships). Whatever takes the runner's
// or the ship's life notes its object here just before the damage: the
// runner's and the ship's contacts, fire areas and explosions. The segment
// is taken at the hit, as a ship's loss clears the level in the same frame.
//
// The names are copied into fixed buffers at the hit, so that a hit
// allocates nothing and the record outlives the object. It is not part of
// the run state: no checksum or report of the state sees it.

namespace rf {
class GameObject;
}

struct HitRecord {
  static constexpr int kRoom = 64;
  char what[kRoom] = "";  // the object's path below the top of its tree, "(Clone)" dropped; truncated
  // The segment copy it belongs to (the top of its tree when that is a
  // segment root, tag "Fim"), else the copy the character stands in at x (the
  // last root tagged "Fim" that starts at or behind it), else empty; "(Clone)" dropped.
  char segment[kRoom] = "";
  bool ship = false;  // it hit the ship, not the runner
  long count = 0;     // hits noted since the program started

  static HitRecord last;
  // `x`: the character's world x at the hit.
  static void note(const rf::GameObject& source, bool ship, float x);
};
