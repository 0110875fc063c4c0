#include <SDL2/SDL_mixer.h>
#include "Runner.h"
#include "game/StoredKeys.h"
#include "progress/Hud.h"

void ask(rf::GameObject& o) {
  rf::callOperation(o, "Hud", "Show");  // a type of a higher folder, by name
  if (rf::GameObject* p = rf::findObject("Player")) rf::callOperation(*p, "Animator", "Play");
  rf::findObject("Nobody");  // a name the object table does not list
}
