#pragma once
// Saw: a saw blade whose spin follows the run: each frame the value "Speed"
// of anim is the negated running speed (0 while the run stands still). The
// harm to the runner comes from the saw's tag ("Dead").

#include "platform/Component.h"
#include "platform/Ref.h"

namespace rf {
template <class T>
class TypeBuilder;
class Animator;
}  // namespace rf

class Saw : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<Saw>& d);

  rf::Ref<rf::Animator> anim;  // scene data: float "Speed"

  void onFrame() override;
};
