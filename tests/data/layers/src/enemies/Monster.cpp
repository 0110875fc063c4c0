#include "weapons/Gun.h"
#include "run/Runner.h"
#include "ship/Laser.h"
