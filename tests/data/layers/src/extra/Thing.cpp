#include "platform/Engine.h"
