/*
 * Files objects under their name and their tag, and components under their type and its bases, so
 * a find reads one list. Counting comes first: it raises a list's room and reserves capacity, so
 * that the later push need not reallocate. Removal only leaves null holes, which close squeezes
 * out when a list is looked up or is full. A slot per handle remembers the generation, the lists
 * and the places in them. An object passes through makeRoom or makeRoomLike, add, remove and
 * release in that order; add counts by itself what was not counted before.
 */
#include "platform/ObjectIndex.h"

#include <algorithm>

#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/TypeInfo.h"

namespace rf {

namespace {

// Grows a list to hold room entries, doubling so that counting objects one
// by one does not reallocate each time.
template <class T>
void grow(std::vector<T*>& items, size_t room) {
  // With a capacity of 8, room 9 reserves 16 and room 20 reserves 20.
  if (room > items.capacity()) items.reserve(std::max(room, 2 * items.capacity()));
}

// The entry's place if it is still there, otherwise a search (a safety net:
// places are kept for every indexed entry).
template <class T>
size_t placeOf(const std::vector<T*>& items, uint32_t place, const T* x) {
  if (place < items.size() && items[place] == x) return place;
  // An entry that is not in the list gives items.size(), which punch takes as nothing to do.
  return static_cast<size_t>(std::find(items.begin(), items.end(), x) - items.begin());
}

// Nulls the entry instead of erasing it, so the places kept for the entries behind it stay right.
template <class T>
void punch(std::vector<T*>& items, size_t& holes, uint32_t place, const T* x) {
  size_t at = placeOf(items, place, x);
  if (at == items.size()) return;
  items[at] = nullptr;
  ++holes;
}

}  // namespace

// ---------------------------------------------------------------- counting

ObjectIndex::Slot& ObjectIndex::slotOf(HandleId id) {
  // Growing moves every slot, so a Slot& must not be held across a call that may get here. With 8
  // slots, index 8 grows them to 16.
  if (id.index >= slots_.size()) slots_.resize(std::max<size_t>(id.index + 1, 2 * slots_.size()));
  return slots_[id.index];
}

ObjectIndex::Bucket& ObjectIndex::bucket(NameIndex& index, int which, const std::string& key) {
  auto it = index.find(key);
  if (it == index.end()) {
    it = index.emplace(key, Bucket{}).first;
    // The bucket points at the map's own key, so that resolve and recount can compare names
    // without a lookup.
    it->second.key = &it->first;
    it->second.which = which;
  }
  return it->second;
}

// Only counting grows byType_; the pushes and removals index it directly and rely on the count
// having come first.
ObjectIndex::List<Component>& ObjectIndex::typeList(uint32_t id) {
  if (byType_.size() <= id) byType_.resize(id + 1);
  return byType_[id];
}

ObjectIndex::Bucket& ObjectIndex::resolve(Bucket* cached, NameIndex& index, int which,
                                          const std::string& key) {
  return cached && *cached->key == key ? *cached : bucket(index, which, key);
}

void ObjectIndex::count(Slot& s, Bucket& name, Bucket& tag) {
  s.lists[0] = &name;
  s.lists[1] = &tag;
  s.counted = true;
  for (Bucket* b : s.lists) {
    ++b->room;
    grow(b->items, b->room);
  }
}

// A counted object whose key changed: its room moves to the new list.
void ObjectIndex::recount(Slot& s, int which, NameIndex& index, const std::string& key) {
  Bucket*& b = s.lists[which];
  if (*b->key == key) return;
  --b->room;
  b = &bucket(index, which, key);
  ++b->room;
  grow(b->items, b->room);
}

// A handle index can come back with a new generation; what the slot held for the former owner is
// dropped here.
ObjectIndex::Slot& ObjectIndex::freshSlot(HandleId id) {
  Slot& s = slotOf(id);
  if (s.generation != id.generation) {
    s = Slot{};
    s.generation = id.generation;
  }
  return s;
}

void ObjectIndex::countComponent(const Component& c) {
  Slot& s = slotOf(c.handleId());
  // A matching generation means the component is counted already, so makeRoom followed by add
  // takes its room once.
  if (s.generation == c.handleId().generation) return;
  s = Slot{};
  s.generation = c.handleId().generation;
  for (const TypeDesc* t = &c.type(); t; t = t->baseDesc()) {
    List<Component>& l = typeList(t->id);
    ++l.room;
    grow(l.items, l.room);
  }
}

void ObjectIndex::makeRoom(const GameObject& o) {
  for (auto& c : o.components()) countComponent(*c);
  Slot& s = freshSlot(o.handleId());  // after the components: they may grow slots_
  if (!s.counted) {
    Bucket& name = resolve(s.lists[0], byName_, 0, o.name());
    count(s, name, resolve(s.lists[1], byTag_, 1, o.tag()));
  } else {
    recount(s, 0, byName_, o.name());
    recount(s, 1, byTag_, o.tag());
  }
}

// For a source that is not counted, the lists are only remembered for its copies; the source
// itself takes no room in them.
ObjectIndex::Slot& ObjectIndex::sourceSlot(const GameObject& source) {
  Slot& from = freshSlot(source.handleId());
  if (!from.counted) {
    from.lists[0] = &resolve(from.lists[0], byName_, 0, source.name());
    from.lists[1] = &resolve(from.lists[1], byTag_, 1, source.tag());
  }
  return from;
}

void ObjectIndex::prepareSource(const GameObject& source) { sourceSlot(source); }

void ObjectIndex::makeRoomLike(const GameObject& copy, const GameObject& source, bool sameNames) {
  // Every slot below handles().slotCount(): no reference below moves.
  if (slots_.size() < handles().slotCount())
    slots_.resize(std::max(handles().slotCount(), 2 * slots_.size()));
  for (auto& c : copy.components()) countComponent(*c);
  Slot& from = sourceSlot(source);
  Slot& s = freshSlot(copy.handleId());
  if (s.counted) {
    makeRoom(copy);
    return;
  }
  // The copier gives every copied object its source's name and tag; only
  // the root is named otherwise. The lists of a source outside the scene
  // were checked against its names just now; a counted one's may be older.
  if (sameNames && !from.counted) {
    count(s, *from.lists[0], *from.lists[1]);
    return;
  }
  // copyName keeps the list of the last root name, so copying the same source under the same name
  // again costs a string compare instead of a map lookup.
  Bucket* name = sameNames ? &resolve(from.lists[0], byName_, 0, copy.name())
                           : (from.copyName = &resolve(from.copyName, byName_, 0, copy.name()));
  count(s, *name, resolve(from.lists[1], byTag_, 1, copy.tag()));
}

// Gives back the room taken by counting. It clears the slots that remove reads, so remove has to
// come first, and the components must still be alive because their types are walked.
void ObjectIndex::release(const GameObject& o) {
  for (auto& c : o.components()) {
    const HandleId id = c->handleId();
    // Not counted, or released already: lowering the room again would break the count.
    if (id.index >= slots_.size() || slots_[id.index].generation != id.generation) continue;
    for (const TypeDesc* t = &c->type(); t; t = t->baseDesc()) --byType_[t->id].room;
    slots_[id.index] = Slot{};
  }
  const HandleId id = o.handleId();
  if (id.index >= slots_.size() || slots_[id.index].generation != id.generation) return;
  Slot& s = slots_[id.index];
  if (s.counted)
    for (Bucket* b : s.lists) --b->room;
  s = Slot{};
}

// ---------------------------------------------------------------- changes

void ObjectIndex::pushObject(Bucket& b, GameObject& o, Slot& s) {
  // Live entries never exceed the room that was counted, so a full list with holes has space once
  // closed. With capacity 4, three live entries and one hole, closing leaves size 3 and the push
  // fits. It must happen before the place is taken, since closing shifts entries.
  if (b.items.size() == b.items.capacity() && b.holes) close(b);
  s.place[b.which] = static_cast<uint32_t>(b.items.size());
  b.items.push_back(&o);
}

void ObjectIndex::pushComponent(Component& c) {
  Slot& s = slots_[c.handleId().index];
  int level = 0;
  for (const TypeDesc* t = &c.type(); t; t = t->baseDesc(), ++level) {
    List<Component>& l = byType_[t->id];
    if (l.items.size() == l.items.capacity() && l.holes) close(l, *t);
    // Places are kept for the first kTypeDepth levels only; remove searches the lists of deeper
    // bases.
    if (level < kTypeDepth) s.place[level] = static_cast<uint32_t>(l.items.size());
    l.items.push_back(&c);
  }
}

void ObjectIndex::add(GameObject& o) {
  makeRoom(o);  // a string compare per list when counted already
  Slot& s = slots_[o.handleId().index];
  pushObject(*s.lists[0], o, s);
  pushObject(*s.lists[1], o, s);
  for (auto& c : o.components()) pushComponent(*c);
}

void ObjectIndex::addComponent(Component& c) {
  countComponent(c);
  pushComponent(c);
}

// The room stays counted until release. The object must have been counted, as its slot's lists are
// followed unchecked.
void ObjectIndex::remove(GameObject& o) {
  Slot& s = slots_[o.handleId().index];
  for (int which = 0; which < 2; ++which) {
    Bucket& b = *s.lists[which];
    punch(b.items, b.holes, s.place[which], &o);
    s.place[which] = kNowhere;
  }
  for (auto& c : o.components()) {
    Slot& cs = slots_[c->handleId().index];
    int level = 0;
    for (const TypeDesc* t = &c->type(); t; t = t->baseDesc(), ++level) {
      List<Component>& l = byType_[t->id];
      if (level < kTypeDepth) {
        punch(l.items, l.holes, cs.place[level], c.get());
        cs.place[level] = kNowhere;
      } else {
        punch(l.items, l.holes, kNowhere, c.get());
      }
    }
  }
}

void ObjectIndex::refile(GameObject& o, int which, NameIndex& index, const std::string& key) {
  Slot& s = slots_[o.handleId().index];
  Bucket& old = *s.lists[which];
  // The old list and place are needed here, before recount points the slot at the new list. The
  // object then goes to the end of its new list, behind those already carrying that name or tag.
  punch(old.items, old.holes, s.place[which], &o);
  recount(s, which, index, key);
  pushObject(*s.lists[which], o, s);
}

// The object must carry its new name by now; the old one is not needed, because the slot still
// knows its list.
void ObjectIndex::renamed(GameObject& o, const std::string&) { refile(o, 0, byName_, o.name()); }

void ObjectIndex::retagged(GameObject& o, const std::string&) { refile(o, 1, byTag_, o.tag()); }

// ---------------------------------------------------------------- holes

void ObjectIndex::close(Bucket& b) const {
  if (!b.holes) return;
  size_t w = 0;
  for (GameObject* o : b.items) {
    if (!o) continue;
    // Entries keep their order, and each one's place follows it down. This reads the object, so it
    // must leave the lists before it is destroyed.
    slots_[o->handleId().index].place[b.which] = static_cast<uint32_t>(w);
    b.items[w++] = o;
  }
  b.items.resize(w);
  b.holes = 0;
}

void ObjectIndex::close(List<Component>& l, const TypeDesc& type) const {
  if (!l.holes) return;
  size_t w = 0;
  for (Component* c : l.items) {
    if (!c) continue;
    int level = 0;
    // The same list sits at a different level for each component: 0 for one of exactly this type,
    // 1 for one whose type derives directly from it.
    for (const TypeDesc* t = &c->type(); t && t != &type; t = t->baseDesc()) ++level;
    if (level < kTypeDepth) slots_[c->handleId().index].place[level] = static_cast<uint32_t>(w);
    l.items[w++] = c;
  }
  l.items.resize(w);
  l.holes = 0;
}

ObjectIndex::Bucket* ObjectIndex::lookUp(NameIndex& index, std::string_view key) const {
  auto it = index.find(key);
  if (it == index.end()) return nullptr;
  close(it->second);
  return &it->second;
}

// ---------------------------------------------------------------- finds

GameObject* ObjectIndex::findObject(std::string_view name) const {
  const Bucket* b = lookUp(byName_, name);
  // A bucket stays after its last object leaves, so it can be found empty. The front is the object
  // filed earliest.
  return b && !b->items.empty() ? b->items.front() : nullptr;
}

void ObjectIndex::findObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
  out.clear();
  if (const Bucket* b = lookUp(byTag_, tag)) out.insert(out.end(), b->items.begin(), b->items.end());
}

GameObject* ObjectIndex::findObjectWithTag(std::string_view tag) const {
  const Bucket* b = lookUp(byTag_, tag);
  return b && !b->items.empty() ? b->items.front() : nullptr;
}

Component* ObjectIndex::findComponent(const TypeDesc& type) const {
  const auto& list = componentsOf(type);
  return list.empty() ? nullptr : list.front();
}

// Returns the live list: a later removal puts nulls into it and a later push may move its entries.
// Copy it before changing objects while walking it, as findObjectsWithTag does.
const std::vector<GameObject*>& ObjectIndex::objectsNamed(std::string_view name) const {
  static const std::vector<GameObject*> kNone;
  const Bucket* b = lookUp(byName_, name);
  return b ? b->items : kNone;
}

const std::vector<GameObject*>& ObjectIndex::objectsWithTag(std::string_view tag) const {
  static const std::vector<GameObject*> kNone;
  const Bucket* b = lookUp(byTag_, tag);
  return b ? b->items : kNone;
}

const std::vector<Component*>& ObjectIndex::componentsOf(const TypeDesc& type) const {
  static const std::vector<Component*> kNone;
  // No component of this type or a derived one has been counted yet, so it may have no list.
  if (type.id >= byType_.size()) return kNone;
  close(byType_[type.id], type);
  return byType_[type.id].items;
}

}  // namespace rf
