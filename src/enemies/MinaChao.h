#pragma once
// MinaChao: a ground mine. When the runner (tag "Player") enters its area the
// mine's picture goes, the first free explosion of the shared pool (none when
// all are busy) shows at the runner's position and the mine switches itself
// off. The harm to the runner comes from the mine's tag ("Dead"), read by the
// runner's own contact handling in the same step.

#include "platform/Component.h"
#include "platform/Ref.h"

namespace rf {
template <class T>
class TypeBuilder;
class Sprite;
}  // namespace rf

class MinaChao : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<MinaChao>& d);

  rf::Ref<rf::GameObject> ex;  // the explosion taken from the pool
  rf::Ref<rf::Sprite> sprite;  // scene data: the mine's picture

  void onContactEnter(rf::Collider& other) override;
};
