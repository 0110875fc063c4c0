#include <nlohmann/json.hpp>
#include "progress/Hud.h"
#include "enemies/Monster.h"
