#include "bosses/Dragon.h"
#include "platform/sdl/SdlThing.h"
#include <SDL_ttf.h>

const rf::TypeDesc* hud = rf::TypeRegistry::instance().find("Hud");  // the program may name any type
