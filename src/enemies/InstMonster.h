#pragma once
// InstMonster: a bomb-robot spawner that sits in a segment. Each time its
// object is switched on (the segment comes alive) it draws 0 or 1 with even
// chance; on 1 it copies the RobôBomba template (at the template's own
// position and rotation), puts the copy under this object's parent, gives it
// this spawner's PontoA and PontoB as its patrol ends and this object's
// layer, and places it at the local position (aleatorio, Altura, 0), where
// aleatorio is drawn uniformly between PontoA's and PontoB's local x, each
// plus this object's local x (both ends included). So the ends are expected
// to be children of the spawner, and the robot lives in the spawner's
// parent's frame. Switching the spawner off destroys the robot it made: a
// robot lives only while its segment is active.

#include "platform/Component.h"
#include "platform/Ref.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class InstMonster : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<InstMonster>& d);

  // ---- scene data ----
  rf::Ref<rf::GameObject> RobôBomba;  // the bomb-robot template to copy
  rf::Ref<rf::GameObject> PontoA;     // ends of the robot's range and patrol
  rf::Ref<rf::GameObject> PontoB;
  float Altura = 0;  // the robot's local height
  // ---- state, at each switch-on ----
  int lay = 0;                            // this object's layer, given to the robot
  float aleatorio = 0;                    // the drawn local x
  rf::Ref<rf::GameObject> MonstroCriado;  // the robot made last time, or none

  void onActivate() override;
  void onDeactivate() override;
};
