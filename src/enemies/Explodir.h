#pragma once
// Explodir: a deadly area. The character (the object named "Player") dies on
// entering it: the flag "Dead" goes on its controller, and its life goes
// through the runner's own death path (life 0, blink stopped, sprite shown,
// bar emptied), so that a character that dies here while blinking is not
// left hidden with a full bar. audi plays once on the shared sound source on
// the first deadly entry and is then cleared: later entries kill silently.

#include "platform/Component.h"
#include "platform/Names.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class Explodir : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<Explodir>& d);

  rf::ClipName audi;  // scene data; cleared after the first deadly entry

  void onContactEnter(rf::Collider& other) override;
};
