#pragma once
// Temporario: destroys its object `tempo` game seconds after its creation.
// The boss templates use it: a copy shows the boss's picture where the level
// table puts it for a few seconds, then goes.

#include "platform/Component.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class Temporario : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<Temporario>& d);

  float tempo = 5;  // game seconds

  void onCreate() override;
};
