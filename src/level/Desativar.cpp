/*
 * Offers data one operation, called by name, that deactivates the object it sits on.
 */
#include "level/Desativar.h"

#include "platform/Describe.h"

RF_COMPONENT(Desativar)

void Desativar::describe(rf::TypeBuilder<Desativar>& d) { d.op("Deativar", &Desativar::Deativar); }

void Desativar::Deativar() { gameObject().setActive(false); }
