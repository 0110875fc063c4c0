/*
 * Saves a layout once and writes it back at each switch-off, so that the next switch-on starts
 * from it.
 */
#include "level/CorrecaoTileBoss.h"

#include <algorithm>

#include "platform/Describe.h"

RF_COMPONENT(CorreçãoTileBoss)

void CorreçãoTileBoss::describe(rf::TypeBuilder<CorreçãoTileBoss>& d) {
  d.field("Arena", &CorreçãoTileBoss::Arena);
}

void CorreçãoTileBoss::onCreate() {
  // Sized to match Arena first, so index i means the same part in both lists even when an empty
  // entry ends the loop early.
  Posicoes.assign(Arena.size(), rf::Vec2{});
  for (size_t i = 0; i < Arena.size(); ++i) {
    rf::GameObject* part = Arena[i].get();
    if (!part) return;
    const rf::Vec3 p = part->transform().localPosition();
    Posicoes[i] = {p.x, p.y};
  }
}

void CorreçãoTileBoss::onDeactivate() {
  const size_t n = std::min(Arena.size(), Posicoes.size());
  for (size_t i = 0; i < n; ++i) {
    rf::GameObject* part = Arena[i].get();
    if (!part) return;
    part->transform().setLocalPosition({Posicoes[i].x, Posicoes[i].y, 0});
  }
}
