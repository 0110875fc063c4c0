#pragma once
// Piscada: the blink of invulnerability, shared by the runner
// (PlayerController) and the ship (NaveController).
//
// It holds the poses to blink: every sprite that can show the character, so
// the blink shows whichever pose is up (the runner's own sprite, and the jump
// and death poses, which are child sprites that the animation switches on
// while it makes the own sprite see-through). A pose that is gone is skipped.
//
// piscar() is the routine: invulnerable for seven waits of 0.1 game seconds,
// the poses hidden at once, then shown and hidden in turn for six more waits,
// shown at the end. The owning component starts it (startRoutine), so it ends
// with that component's object; the Piscada must live as long as its owner.

#include <initializer_list>
#include <vector>

#include "platform/Drawing.h"
#include "platform/Ref.h"
#include "platform/Routine.h"

class Piscada {
 public:
  // One wait of the blink, in game seconds.
  static constexpr double kEspera = 0.1;

  // The poses blinked from now on (null entries are left out).
  void poses(std::initializer_list<rf::Sprite*> sprites);
  // Shows or hides every pose.
  void mostrar(bool shown) const;
  // The blink. invuneravel is set for its whole length and cleared at its end;
  // aoFim, when given, is set at the end (the runner's blink request).
  rf::Routine piscar(bool& invuneravel, bool* aoFim = nullptr);

 private:
  std::vector<rf::Ref<rf::Sprite>> poses_;
};
