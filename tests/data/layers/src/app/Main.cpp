#include "bosses/Dragon.h"
#include "platform/sdl/SdlThing.h"
#include <SDL_ttf.h>
