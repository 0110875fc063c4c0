#pragma once
// SceneController: the one loader through which every change of scene goes.
// It lives on a top-level object of the first scene that has one and
// survives every later load (Singleton); a second one arriving with another
// scene destroys itself.
//
// A request (targetSceneName and startLoading, set by GuiController.GoToScene
// or LoadScene) starts StartLoadScene in the next frame:
//   1. "show" is fired on the controller of "FadeImage" in the scene being
//      left; at the end of that frame, if the controller stands in "FadeIn",
//      the loader waits that state's length in game seconds;
//   2. "LoadingScene" is loaded and shown;
//   3. the target is loaded in the background with its activation held back;
//      each frame the slider "ProgessBar" (0..100) and the label "Percent"
//      show progress / 0.9, until they read exactly 100;
//   4. the target is held until at least minLoadingTime game seconds have
//      passed since its load started (each frame the slider "HoldBar", when
//      the loading scene has one, shows how much of that time has passed,
//      0..100), then it replaces the loading scene and the loader is idle
//      again.
// A request made before step 3 changes the destination; one still pending
// when the load ends is dropped.
// Before step 1 the target is checked (a valid scene name with a scene file):
// a target that fails goes to the menu "Menu" instead, with one line on
// stderr naming the scene and why. A target whose file cannot be built in
// step 3 (the engine says why) is replaced there by the menu too, with one
// line. When the menu itself fails the load is given up, the loader idle; a
// loading screen that cannot be built gives the load up as well.

#include <string>

#include "game/Singleton.h"
#include "platform/Routine.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class SceneController : public Singleton<SceneController> {
 public:
  static void describe(rf::TypeBuilder<SceneController>& d);

  bool isLoading = false;       // a load routine runs
  bool startLoading = false;    // a load has been asked for
  std::string targetSceneName;  // the scene asked for
  float minLoadingTime = 1;     // least game seconds from the target's load start to its showing

  // Asks for a load of `scene` (for data; the game goes through GuiController).
  void LoadScene(std::string scene);
  // The load routine; the loader starts it itself.
  rf::Routine StartLoadScene();

  // Shows a load progress (0 .. 0.9) on "ProgessBar" and "Percent" and
  // returns the value shown: progress / 0.9 * 100, exactly 100 at 0.9.
  float mostrarProgresso(float progresso);

  void onCreate() override;
  void onFrame() override;

 private:
  void desistir();
  // Why `cena` cannot be loaded, or empty.
  static std::string problemaDaCena(const std::string& cena);
  // Prints the problem; the target becomes the menu (true), or, when it was
  // the menu, the load is given up (false).
  bool voltarAoMenu(const std::string& problema);
};
