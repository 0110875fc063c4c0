/*
 * Keeps one process-wide flag that stays set until cleared, so repeated requests merge.
 */
#include "platform/ProgramExit.h"

namespace rf {

namespace {
bool gExitRequested = false;
}  // namespace

void requestProgramExit() { gExitRequested = true; }
bool programExitRequested() { return gExitRequested; }
void clearProgramExit() { gExitRequested = false; }

}  // namespace rf
