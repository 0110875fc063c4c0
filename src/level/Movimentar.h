#pragma once
// Movimentar: keeps its object at a fixed horizontal distance from the
// character ("Player"), measured at creation. Height and depth never follow
// the character, so the camera rig does not bob with every jump. At creation
// it also fixes the main camera's aspect ratio at 16:9.

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class Movimentar : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<Movimentar>& d);

  rf::Ref<rf::GameObject> player;       // the character's object; its transform is followed
  rf::Ref<rf::GameObject> objetoAtual;  // this object
  float diferenca = 0;                  // own x minus the character's x, at creation
  rf::Vec3 vet;                         // the last position set

  void onCreate() override;
  void onFrame() override;
};
