/*
 * Keeps three tables of raw, non-owning pointers and answers each find with one hash or array
 * lookup. add and remove both read the object's current name, tag and components, so a name or tag
 * that changes in between must pass through renamed or retagged, or remove looks in the wrong
 * list. Emptied lists stay in place, so a key that is found may still have no entries.
 */
#include "platform/ObjectIndex.h"

#include <algorithm>

#include "platform/Component.h"
#include "platform/TypeInfo.h"

namespace rf {

namespace {
// Erases by shifting, not by swapping in the last entry, since list order decides which entry a
// find returns. An absent pointer is ignored.
template <class V, class T>
void eraseOne(V& v, T* x) {
  auto it = std::find(v.begin(), v.end(), x);
  if (it != v.end()) v.erase(it);
}
}  // namespace

void ObjectIndex::add(GameObject& o) {
  byName_[o.name()].push_back(&o);
  byTag_[o.tag()].push_back(&o);
  for (auto& c : o.components()) addComponent(*c);
}

void ObjectIndex::addComponent(Component& c) {
  // With type id 7 over base id 2 and a table of size 3, the table grows to 8, then lists 7 and 2
  // each get the component.
  for (const TypeDesc* t = &c.type(); t; t = t->baseDesc()) {
    if (byType_.size() <= t->id) byType_.resize(t->id + 1);
    byType_[t->id].push_back(&c);
  }
}

void ObjectIndex::remove(GameObject& o) {
  if (auto it = byName_.find(o.name()); it != byName_.end()) eraseOne(it->second, &o);
  if (auto it = byTag_.find(o.tag()); it != byTag_.end()) eraseOne(it->second, &o);
  for (auto& c : o.components())
    for (const TypeDesc* t = &c->type(); t; t = t->baseDesc())
      if (t->id < byType_.size()) eraseOne(byType_[t->id], c.get());
}

// Call after the object has its new name; it joins the back of that list, even if oldName is the
// same.
void ObjectIndex::renamed(GameObject& o, const std::string& oldName) {
  if (auto it = byName_.find(oldName); it != byName_.end()) eraseOne(it->second, &o);
  byName_[o.name()].push_back(&o);
}

void ObjectIndex::retagged(GameObject& o, const std::string& oldTag) {
  if (auto it = byTag_.find(oldTag); it != byTag_.end()) eraseOne(it->second, &o);
  byTag_[o.tag()].push_back(&o);
}

GameObject* ObjectIndex::findObject(std::string_view name) const {
  auto it = byName_.find(name);
  // front() on an emptied list would be undefined.
  if (it == byName_.end() || it->second.empty()) return nullptr;
  return it->second.front();
}

void ObjectIndex::findObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
  out.clear();
  auto it = byTag_.find(tag);
  if (it != byTag_.end()) out.insert(out.end(), it->second.begin(), it->second.end());
}

GameObject* ObjectIndex::findObjectWithTag(std::string_view tag) const {
  auto it = byTag_.find(tag);
  if (it == byTag_.end() || it->second.empty()) return nullptr;
  return it->second.front();
}

Component* ObjectIndex::findComponent(const TypeDesc& type) const {
  if (type.id >= byType_.size() || byType_[type.id].empty()) return nullptr;
  return byType_[type.id].front();
}

const std::vector<GameObject*>& ObjectIndex::objectsNamed(std::string_view name) const {
  // Static, so the returned reference outlives the call.
  static const std::vector<GameObject*> kNone;
  auto it = byName_.find(name);
  return it == byName_.end() ? kNone : it->second;
}

const std::vector<GameObject*>& ObjectIndex::objectsWithTag(std::string_view tag) const {
  static const std::vector<GameObject*> kNone;
  auto it = byTag_.find(tag);
  return it == byTag_.end() ? kNone : it->second;
}

const std::vector<Component*>& ObjectIndex::componentsOf(const TypeDesc& type) const {
  static const std::vector<Component*> kNone;
  return type.id < byType_.size() ? byType_[type.id] : kNone;
}

}  // namespace rf
