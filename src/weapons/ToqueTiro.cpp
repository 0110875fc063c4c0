/*
 * Turns each frame's touches into presses and releases of the gun, keeping the pressing fingers'
 * ids packed at the front of one array so a release can find its press.
 */
#include "weapons/ToqueTiro.h"

#include "platform/Describe.h"
#include "platform/Ui.h"
#include "platform/World.h"

RF_COMPONENT(ToqueTiro)

void ToqueTiro::describe(rf::TypeBuilder<ToqueTiro>& d) { d.field("arma", &ToqueTiro::arma); }

void ToqueTiro::onFrame() {
  const rf::Input& in = rf::input();
  const float meio = static_cast<float>(in.screenWidth() / 2);
  for (int i = 0; i < in.touchCount(); ++i) {
    const rf::Touch& t = in.touch(i);
    if (t.phase == rf::TouchPhase::Began) {
      if (t.position.x <= meio || rf::Ui::isOverButton(t.position) || rf::timeScale() == 0 ||
          contagem_ >= rf::Input::kMaxTouches)
        continue;
      dedos_[contagem_++] = t.id;
      if (SpawnBulletController* g = arma.get()) g->SuperShoot();
    } else if (t.phase == rf::TouchPhase::Ended || t.phase == rf::TouchPhase::Canceled) {
      for (int k = 0; k < contagem_; ++k) {
        if (dedos_[k] != t.id) continue;
        // The last id fills the gap, since order does not matter: from 4, 7, 9, lifting 4 leaves
        // 9, 7.
        dedos_[k] = dedos_[--contagem_];
        if (SpawnBulletController* g = arma.get()) g->Shoot();
        break;
      }
    }
  }
}
