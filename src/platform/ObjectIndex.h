#pragma once
// The World's indexes of active objects: by name, by tag, and components by
// type (each component under its own type and every base type), so that
// finding never walks the scene. Each list keeps the order in which the
// objects were indexed; a find answers the first.
//
// The World keeps it up to date: an object is added when it becomes active
// in the hierarchy, removed when it stops being active or goes, and moved
// when it is renamed or retagged; a component added to an indexed object is
// added alone.
//
// Room is made when objects are made, not when they switch on: makeRoom
// (called for every object of the scene that is copied, created or loaded)
// counts the object in the lists of its name, its tag and its components'
// types and grows them to hold every object counted, and release gives the
// count back before the object is deleted. Switching on and off then
// allocates nothing and hashes nothing: each object and component keeps,
// by its handle slot, the lists it is counted in and its place in them. A
// removal leaves a hole that the next read or the next addition to a full
// list closes, keeping the order. An object renamed or retagged while it was
// not indexed is counted again (hashing, perhaps allocating) when it is added.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Handle.h"

namespace rf {

class Component;
class GameObject;
struct TypeDesc;

class ObjectIndex {
 public:
  // Room for the type ids registered so far; later ids grow the table.
  void reserveTypes(size_t count) { byType_.resize(count); }

  // Counts object (not its children) and its components in the lists they
  // will join; twice is harmless.
  void makeRoom(const GameObject& object);
  // makeRoom for a copy just made of source, named and tagged as source if
  // sameNames: the lists of the source's name and tag are remembered by its
  // slot (a template's objects keep theirs from copy to copy), so a copy
  // hashes only names that differ from its source's.
  void makeRoomLike(const GameObject& copy, const GameObject& source, bool sameNames);
  // Looks up the lists of a template object's name and tag ahead of its
  // copies (when the template is stored), so that its copies hash nothing.
  void prepareSource(const GameObject& source);
  // The object is about to be deleted (after remove, if it was indexed).
  void release(const GameObject& object);

  void add(GameObject& object);  // with its components
  void remove(GameObject& object);
  void addComponent(Component& component);
  void renamed(GameObject& object, const std::string& oldName);
  void retagged(GameObject& object, const std::string& oldTag);

  GameObject* findObject(std::string_view name) const;
  // out is cleared first.
  void findObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
  GameObject* findObjectWithTag(std::string_view tag) const;
  Component* findComponent(const TypeDesc& type) const;
  // The lists themselves, for callers that look at every entry each frame
  // without copying (an empty list when there is none). A list is valid until
  // the next activation, deactivation, rename, retag or added component:
  // read it, do not change the scene while walking it.
  const std::vector<GameObject*>& objectsNamed(std::string_view name) const;
  const std::vector<GameObject*>& objectsWithTag(std::string_view tag) const;
  const std::vector<Component*>& componentsOf(const TypeDesc& type) const;

 private:
  // A component keeps its place in the lists of its first kTypeDepth types
  // (its own and its bases); one deeper is looked for in its list.
  static constexpr int kTypeDepth = 4;
  static constexpr uint32_t kNowhere = UINT32_MAX;

  template <class T>
  struct List {
    std::vector<T*> items;  // in order of indexing; null for a hole
    size_t holes = 0;
    size_t room = 0;  // objects (components) counted in this list
  };
  // An object's name list or tag list (which: 0 name, 1 tag).
  struct Bucket : List<GameObject> {
    const std::string* key = nullptr;
    int which = 0;
  };
  // By handle slot: what an object or a component is counted in. Stale
  // (generation differs) for anything this index has not seen. An object
  // seen only as the source of copies (a template) has its lists remembered
  // but is not counted in them.
  struct Slot {
    uint32_t generation = 0;
    bool counted = false;
    Bucket* lists[2] = {nullptr, nullptr};  // objects: name, tag
    Bucket* copyName = nullptr;             // the name list of its last copy, if named otherwise
    uint32_t place[kTypeDepth] = {kNowhere, kNowhere, kNowhere, kNowhere};
  };
  struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using NameIndex = std::unordered_map<std::string, Bucket, StringHash, std::equal_to<>>;

  Slot& slotOf(HandleId id);
  Bucket& bucket(NameIndex& index, int which, const std::string& key);
  Slot& freshSlot(HandleId id);
  void countComponent(const Component& c);
  // The list of key: cached when it is that list, otherwise looked up.
  Bucket& resolve(Bucket* cached, NameIndex& index, int which, const std::string& key);
  void count(Slot& s, Bucket& name, Bucket& tag);
  void recount(Slot& s, int which, NameIndex& index, const std::string& key);
  // An indexed object moved from its name's (0) or tag's (1) list to key's.
  void refile(GameObject& o, int which, NameIndex& index, const std::string& key);
  // A source's slot, its lists looked up (not counted, unless it is a
  // counted object of the scene itself).
  Slot& sourceSlot(const GameObject& source);
  List<Component>& typeList(uint32_t id);
  void pushObject(Bucket& b, GameObject& o, Slot& s);
  void pushComponent(Component& c);
  void close(Bucket& b) const;
  void close(List<Component>& l, const TypeDesc& type) const;
  // The list of key with its holes closed, or null.
  Bucket* lookUp(NameIndex& index, std::string_view key) const;

  // Reads close holes: the lists and the places they keep change under
  // const finds.
  mutable NameIndex byName_;
  mutable NameIndex byTag_;
  mutable std::vector<List<Component>> byType_;  // index: TypeDesc::id
  mutable std::vector<Slot> slots_;
};

}  // namespace rf
