#pragma once
// Desativar: switches its own object off when scene data calls Deativar
// (for instance an explosion's animation event at its end, which hands a
// pooled explosion back to its pool).

#include "platform/Component.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class Desativar : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<Desativar>& d);

  void Deativar();
};
