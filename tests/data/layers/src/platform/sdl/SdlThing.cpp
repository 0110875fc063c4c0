#include <SDL.h>
#include "platform/Engine.h"
#include "game/StoredKeys.h"
