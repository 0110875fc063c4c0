#pragma once
// Sets the stored coin total to 11343 each time it is created: a scene that
// carries it gives the player a fixed purse.

#include "platform/Component.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class Coin : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<Coin>& d);
  void onCreate() override;
};
