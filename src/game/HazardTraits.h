#pragma once
// What a component type is to someone playing: something to shoot, something
// not to touch. A component declares it once, in its own .cpp beside
// RF_COMPONENT:
//
//   RF_COMPONENT(Monster)
//   RF_HAZARD_TRAITS(Monster, rf::kShootable)
//
// The bot reads these instead of lists of type names, so a new hazard is a
// component, a template and a segment. A declaration belongs to its type
// alone: a type derived from a declared one declares its own. Tags that the
// scenes give ("Dead", "Espinhos", "DeadNave", "Missil") are data and stay
// tags; declare here only what a type's code decides.

#include <typeindex>

namespace rf {

enum HazardTrait : unsigned {
  // The player's bullets are meant for it: the bot shoots at an object
  // carrying an enabled one, unless the object's animator says "Dead" or the
  // object sits inside another such object (then the outer one is the target).
  kShootable = 1u << 0,
  // It hurts the runner that touches it: the bot on foot jumps its object
  // (by the object's first box collider), as it jumps what is tagged "Dead".
  kHurtsOnTouch = 1u << 1,
};

// Adds `traits` to those of the component type `type` (its typeid). Returns
// true, for the macro's static initialiser.
bool declareHazardTraits(std::type_index type, unsigned traits);
// The traits declared for `type`, 0 for a type that declared none. A look-up
// through every declaration: ask once per type and keep the answer.
unsigned hazardTraits(std::type_index type);

}  // namespace rf

#define RF_HAZARD_TRAITS(T, traits) \
  static const bool rf_hazard_traits_##T = ::rf::declareHazardTraits(typeid(T), traits);
