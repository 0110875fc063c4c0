#pragma once
// GuiController: the scene object "GuiController" through which the display,
// the game-over screen and the shop ask for another scene.

#include <string>

#include "platform/Component.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class GuiController : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<GuiController>& d);

  // Time runs again (scale 1), then the one SceneController is asked to load
  // sceneName. Without a SceneController only the time scale changes.
  void GoToScene(std::string sceneName);

  // The GuiController of the scene object "GuiController", or null.
  static GuiController* naCena();
};
