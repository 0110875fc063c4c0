#pragma once
// Escudo: the robot boss's shield, a part of the robot template in front of
// its body, so that while it is up bullets meet it first.
//
// Raising and dropping are animation data on `anim` (the robot's `escudo` is
// the same controller): trigger "Ativar" raises it (its image and trigger
// area come in, and the raise calls ContadorBalas to refill the count),
// trigger "Desativar" drops it. The logic only counts what it absorbs.
//
// Contacts (another collider entering the shield's trigger area), each one
// spending the bullet and showing the impact explosion by the one hit rule
// (Hit), the super bullet too, and playing somAbsorve; the shield counts
// shots and takes no damage:
//   "SuperBullet": drops the shield at once (blink loops stopped, image
//       shown, "Desativar"); the count is left where it was.
//   "Bullet", "BulletNave": count − 1. At exactly 0 the shield drops as
//       above; at 1 to 4 one more blink loop starts (so the blinking gets
//       busier with every hit); below 0 nothing else happens.
// A bullet that was already switched off in this step (by the robot's body
// or another target) is not counted.
//
// PiscarEscudo hides the image for 0.1 game seconds and shows it for 0.1,
// for as long as the count stays between 1 and 4; every loop ends at the
// next drop (which stops all of the shield's routines) or at the start of a
// cycle with the count outside 1 to 4.

#include "platform/Animator.h"
#include "platform/Component.h"
#include "platform/Drawing.h"
#include "platform/Names.h"
#include "platform/Ref.h"
#include "platform/Routine.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class Escudo : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<Escudo>& d);

  int contarBalas = 0;         // scene: the capacity; then the bullets it can still absorb
  int maxBalas = 0;            // contarBalas as it was at creation
  rf::Ref<rf::Sprite> sprite;  // the shield's own image (found on its object at creation)
  rf::Ref<rf::Animator> anim;  // scene: the shield's controller; trigger "Desativar" drops it
  rf::ClipName somAbsorve;     // scene: played on Audio::play for every bullet it meets (may be empty)

  // Refill: contarBalas ← maxBalas. Called by the shield's raise animation.
  void ContadorBalas();
  // One blink loop (see above).
  rf::Routine PiscarEscudo();

  void onCreate() override;
  void onContactEnter(rf::Collider& other) override;

 private:
  void derrubar();
};
