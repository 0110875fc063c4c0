/*
 * Schedules its own object's destruction once, at creation, with no countdown kept here.
 */
#include "progress/Temporario.h"

#include "platform/Describe.h"
#include "platform/World.h"

RF_COMPONENT(Temporario)

void Temporario::describe(rf::TypeBuilder<Temporario>& d) { d.field("tempo", &Temporario::tempo); }

void Temporario::onCreate() { rf::destroy(gameObject(), tempo); }
