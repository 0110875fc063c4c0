/*
 * Passes scene requests on to the SceneController; naCena finds this component by its object's
 * name for callers that hold no reference to it.
 */
#include "progress/GuiController.h"

#include "platform/Describe.h"
#include "platform/World.h"
#include "progress/SceneController.h"

RF_COMPONENT(GuiController)

void GuiController::describe(rf::TypeBuilder<GuiController>& d) {
  d.op("GoToScene", &GuiController::GoToScene);
}

void GuiController::GoToScene(std::string sceneName) {
  if (rf::timeScale() != 1) rf::setTimeScale(1);
  SceneController* loader = SceneController::getInstance();
  if (!loader) return;
  // Set before startLoading, so the flag is never up with the previous name.
  loader->targetSceneName = std::move(sceneName);
  loader->startLoading = true;
}

GuiController* GuiController::naCena() {
  rf::GameObject* o = rf::findObject("GuiController");
  return o ? o->getComponent<GuiController>() : nullptr;
}
