/*
 * Applies RF_COMPONENT to Hud, a type Main.cpp and Runner.cpp name by string.
 */
#include "progress/Hud.h"

RF_COMPONENT(Hud)
