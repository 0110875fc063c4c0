/*
 * One draw per activation decides for the whole group, and deactivation clears the group so that
 * the next draw starts from off.
 */
#include "level/ObjetoAleatorio.h"

#include "platform/Describe.h"
#include "platform/Random.h"

RF_COMPONENT(ObjetoAleatorio)

void ObjetoAleatorio::describe(rf::TypeBuilder<ObjetoAleatorio>& d) {
  d.field("objeto", &ObjetoAleatorio::objeto);
  d.field("Probabilidade", &ObjetoAleatorio::Probabilidade);
}

void ObjetoAleatorio::onActivate() {
  const int r = rf::Random::range(0, 100);
  // The negated comparison also leaves the group off when the threshold is NaN.
  if (!(Probabilidade >= static_cast<float>(r))) return;
  for (auto& o : objeto) {
    if (!o) return;
    o->setActive(true);
  }
}

void ObjetoAleatorio::onDeactivate() {
  for (auto& o : objeto) {
    if (!o) return;
    o->setActive(false);
  }
}
