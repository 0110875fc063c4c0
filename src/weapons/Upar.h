#pragma once
// Upar: shows and hides an aura when an animation asks. The aura is switched
// off at creation; AtivarAnim switches it on, DesativarAnim off. Both are
// bound by animation events; a missing aura makes them do nothing.

#include "platform/Component.h"
#include "platform/Ref.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class Upar : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<Upar>& d);

  rf::Ref<rf::GameObject> aura;

  void AtivarAnim();
  void DesativarAnim();
  void onCreate() override;
};
