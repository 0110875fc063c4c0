#pragma once
// Bomba: a bomb that goes off when a runner's bullet ("Bullet" or
// "SuperBullet") or the ground ("chao") enters its area. Going off sends the
// trigger "Explodir" to anim (whose animation is expected to take the bomb
// out of play) and shows the first free explosion of the shared pool
// (SharedPools::poolExplosion) at the bomb's position; with every
// explosion busy the bomb goes off unseen. A bullet that sets it off is
// switched off. The harm to the runner comes from the bomb's tag ("Dead").

#include "platform/Component.h"
#include "platform/Ref.h"

namespace rf {
template <class T>
class TypeBuilder;
class Animator;
}  // namespace rf

class Bomba : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<Bomba>& d);

  rf::Ref<rf::Animator> anim;  // scene data: receives "Explodir"

  void onContactEnter(rf::Collider& other) override;

 private:
  void explodir();
};
