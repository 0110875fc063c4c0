#pragma once
// ObjetoAleatorio: a group of optional objects of a segment, switched on
// together by chance each time the segment comes alive.
//
// On activation it draws r from the whole numbers 0 .. 99 and switches the
// group on if Probabilidade >= r; so the group shows (floor(Probabilidade) + 1)
// times in 100 for thresholds 0 .. 99 (50 shows it 51 times in 100), always
// from 99 up and never below 0. On deactivation the group is switched off.
// The objects are expected to be off in the template.

#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class ObjetoAleatorio : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<ObjetoAleatorio>& d);

  std::vector<rf::Ref<rf::GameObject>> objeto;  // scene data: the group, in order
  float Probabilidade = 0;                      // scene data: threshold in percent

  void onActivate() override;
  void onDeactivate() override;
};
