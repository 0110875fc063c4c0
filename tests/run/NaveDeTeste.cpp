/*
 * Describes the recording ship through its NaveController base, adding no fields.
 */
#include "NaveDeTeste.h"

#include "platform/Describe.h"

RF_COMPONENT(NaveDeTeste)

void NaveDeTeste::describe(rf::TypeBuilder<NaveDeTeste>& d) { d.base<NaveController>(); }
