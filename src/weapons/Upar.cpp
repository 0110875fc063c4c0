/*
 * Registers the aura field and both switches by name, and hides the aura at creation through the
 * same switch that events call.
 */
#include "weapons/Upar.h"

#include "platform/Describe.h"

RF_COMPONENT(Upar)

void Upar::describe(rf::TypeBuilder<Upar>& d) {
  d.field("aura", &Upar::aura);
  d.op("AtivarAnim", &Upar::AtivarAnim);
  d.op("DesativarAnim", &Upar::DesativarAnim);
}

void Upar::onCreate() { DesativarAnim(); }

void Upar::AtivarAnim() {
  if (rf::GameObject* a = aura.get()) a->setActive(true);
}

void Upar::DesativarAnim() {
  if (rf::GameObject* a = aura.get()) a->setActive(false);
}
