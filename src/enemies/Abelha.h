#pragma once
// Abelha: a bee's zig-zag. In every physics step the body's velocity is set
// to vec. The routine trocar turns vec's vertical part over after tempo game
// seconds and again after another tempo, then sets tempo to 0.5 and starts
// itself again: the first two legs last the scene's tempo, every later leg
// half a second. Started at creation; it ends with the object's switch-off.

#include "platform/Body.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/Routine.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class Abelha : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<Abelha>& d);

  float tempo = 0;        // scene data, then own: seconds of one leg (0.5 after the first two)
  rf::Ref<rf::Body> rgb;  // own body, found at creation
  rf::Vec2 vec;           // scene data, then own: the velocity; its y turns over at each leg

  void onCreate() override;
  void onPhysicsStep() override;
  rf::Routine trocar();
};
