#pragma once
// LaserController: drags its object with the pointer. A press of the
// pointer's button takes the offset between the pointer (in world units,
// through the main camera) and the object and starts the drag; while it
// lasts the object moves each frame toward pointer − offset by the fraction
// speed × frame time (at most all the way), at depth 0; a release ends it.
// Without a main camera nothing moves.

#include "platform/Component.h"
#include "platform/Math.h"

namespace rf {
template <class T>
class TypeBuilder;
class Transform;
}  // namespace rf

class LaserController : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<LaserController>& d);

  float speed = 0;                  // scene data: fraction per second
  rf::Transform* player = nullptr;  // its own transform, taken at creation
  bool isDragging = false;
  rf::Vec2 offset;

  void onCreate() override;
  void onFrame() override;
};
