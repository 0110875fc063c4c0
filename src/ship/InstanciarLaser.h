#pragma once
// instanciarlaser: places laser power-ups ahead of the runner at random
// moments.
//
// At creation it takes the transform of "Player" and starts chanceLaser: a
// wait of 1 to 10 game seconds (uniform, both ends), then a draw of 1 .. 13
// (upper end excluded from Range(1, 14)) that on 1 or 2 copies `laserAtiva`
// at (its template's x + the runner's x, a height of 8 .. 12 drawn the same
// way, 0): the template's x is an offset ahead of the runner, the height lies
// in the flight band. A last draw, 1 in 9, starts a new independent cycle;
// otherwise the routine ends. Without "Player" or `laserAtiva` nothing is
// placed. The power-up copies are expected to remove themselves after their
// own time.

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Routine.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class instanciarlaser : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<instanciarlaser>& d);

  rf::Ref<rf::GameObject> laserAtiva;  // the power-up template
  rf::Ref<rf::GameObject> player;      // "Player", found at creation

  rf::Routine chanceLaser();

  void onCreate() override;
};
