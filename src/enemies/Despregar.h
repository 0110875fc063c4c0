#pragma once
// Despregar: an object held up by a hinge (hidle) until the runner shoots it.
// A "Bullet" or "SuperBullet" entering its area while the hinge holds
// disables the hinge (the object falls or swings free under its own
// physics), is switched off, and audi plays once on the shared sound source.
// Once released, bullets pass the object without effect.

#include "platform/Component.h"
#include "platform/Names.h"
#include "platform/Ref.h"

namespace rf {
template <class T>
class TypeBuilder;
class HingeJoint;
}  // namespace rf

class Despregar : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<Despregar>& d);

  rf::ClipName audi;              // scene data: played on release
  rf::Ref<rf::HingeJoint> hidle;  // scene data: holds the object while enabled

  void onContactEnter(rf::Collider& other) override;
};
