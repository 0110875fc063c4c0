/*
 * Blinks a set of sprites in a timed routine that reports through flags owned by the caller.
 */
#include "run/Piscada.h"

void Piscada::poses(std::initializer_list<rf::Sprite*> sprites) {
  poses_.clear();
  for (rf::Sprite* s : sprites)
    if (s) poses_.emplace_back(s);
}

void Piscada::mostrar(bool shown) const {
  for (const rf::Ref<rf::Sprite>& s : poses_)
    if (s) s->setVisible(shown);
}

rf::Routine Piscada::piscar(bool& invuneravel, bool* aoFim) {
  invuneravel = true;
  mostrar(false);
  co_await rf::waitSeconds(kEspera);
  // Six more waits: shown, hidden, shown, hidden, shown, hidden.
  for (int i = 0; i < 6; ++i) {
    mostrar(i % 2 == 0);
    co_await rf::waitSeconds(kEspera);
  }
  // The loop ends hidden at i = 5, so the poses must be shown again here.
  mostrar(true);
  invuneravel = false;
  if (aoFim) *aoFim = true;
}
