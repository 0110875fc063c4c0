/*
 * Builds the objects and boxes the level tests work with, finds objects by walking the world's
 * trees from the roots, and holds the list that ActivationSpot writes to.
 */
#include "LevelFixture.h"

#include "platform/Describe.h"

namespace leveltest {

// One list serves the whole process, so a test clears it before it reads.
std::vector<rf::Vec3>& ActivationSpot::seen() {
  static std::vector<rf::Vec3> s;
  return s;
}
void ActivationSpot::describe(rf::TypeBuilder<ActivationSpot>&) {}

rf::GameObject& makeObject(rf::World& w, const std::string& name, rf::Vec3 at, rf::GameObject* parent) {
  rf::GameObject& o = w.createObject(name, parent);
  o.transform().setPosition(at);
  return o;
}

rf::Collider& addBox(rf::GameObject& o, rf::Vec2 size, bool trigger) {
  auto& box = o.addComponent<rf::BoxCollider>();
  box.setSize(size);
  box.setTrigger(trigger);
  return box;
}

namespace {
// A destroying object is left out, but its children are still visited.
void collect(rf::GameObject& o, const std::string& name, std::vector<rf::GameObject*>& out) {
  if (o.name() == name && !o.isDestroying()) out.push_back(&o);
  for (rf::GameObject* c : o.children()) collect(*c, name, out);
}
}  // namespace

std::vector<rf::GameObject*> objectsNamed(rf::World& w, const std::string& name) {
  std::vector<rf::GameObject*> out;
  for (rf::GameObject* r : w.roots()) collect(*r, name, out);
  return out;
}

}  // namespace leveltest

using leveltest::ActivationSpot;
RF_COMPONENT(ActivationSpot)
