#pragma once
// BolaFogoInclinada: a fireball launched along a slanted line. At creation
// its body gets the velocity (velocity, tan(angulo) × velocity), units per
// second, and is turned angulo degrees (counter-clockwise, above the
// horizontal). Angles of 90 degrees or more either way have no finite slant:
// such a fireball is refused (it is not launched, and one debug line names
// the object and the field). The harm comes from its tag ("Dead").

#include "platform/Component.h"
#include "platform/Ref.h"

namespace rf {
template <class T>
class TypeBuilder;
class Body;
}  // namespace rf

class BolaFogoInclinada : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<BolaFogoInclinada>& d);

  rf::Ref<rf::Body> rgb;  // scene data: the fireball's body
  float angulo = 0;       // scene data: degrees above the horizontal, -90 < angulo < 90
  float velocity = 0;     // scene data: horizontal speed, units per second

  void onCreate() override;
};
