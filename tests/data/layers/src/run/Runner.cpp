#include <SDL2/SDL_mixer.h>
#include "Runner.h"
#include "game/StoredKeys.h"
#include "progress/Hud.h"
