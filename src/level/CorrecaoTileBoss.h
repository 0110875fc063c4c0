#pragma once
// CorreçãoTileBoss: puts the parts of a boss-arena tile back where they were.
//
// At creation it records the local x and y of every part in `Arena`; each
// time its object is switched off it sets every part's local position back
// to that x and y with depth 0. Rotations, velocities and the rest stay as
// they are. Before creation there is nothing recorded and nothing is done.

#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class CorreçãoTileBoss : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<CorreçãoTileBoss>& d);

  std::vector<rf::Ref<rf::GameObject>> Arena;  // scene data: the parts to restore
  std::vector<rf::Vec2> Posicoes;              // recorded at creation, one per part

  void onCreate() override;
  void onDeactivate() override;
};
