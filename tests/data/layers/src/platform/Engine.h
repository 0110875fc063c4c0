#pragma once
#include <vector>
#include "platform/Math.h"
#include "run/Runner.h"
#include "platform/sdl/SdlThing.h"
