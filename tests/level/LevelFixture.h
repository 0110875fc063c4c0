#pragma once
// Shared set-up of the level tests: a world reading the fixture assets in
// tests/data/level, and small helpers to build objects and drive contacts.

#include <string>
#include <vector>

#include "platform/Collider.h"
#include "platform/Component.h"
#include "platform/World.h"

namespace rf {
template <class T>
class TypeBuilder;
}

namespace leveltest {

// Records the world position of its object each time it is switched on
// (used by segment templates to show where they came alive).
class ActivationSpot : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<ActivationSpot>& d);
  static std::vector<rf::Vec3>& seen();
  void onActivate() override { seen().push_back(transform().position()); }
};

inline std::string assetRoot() { return std::string(RUNFIRE_TEST_DATA) + "/level"; }

// An active scene object at a world position, optionally with a box collider.
rf::GameObject& makeObject(rf::World& w, const std::string& name, rf::Vec3 at,
                           rf::GameObject* parent = nullptr);
// A box collider on o (1 x 1 unless given), returned for handing to contact hooks.
rf::Collider& addBox(rf::GameObject& o, rf::Vec2 size = {1, 1}, bool trigger = false);
// Live scene objects whose name is exactly `name`, active or not.
std::vector<rf::GameObject*> objectsNamed(rf::World& w, const std::string& name);

}  // namespace leveltest
