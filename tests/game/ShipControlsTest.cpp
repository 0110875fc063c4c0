// The on-screen ship controls of the game scene steer through NaveController.

#include <gtest/gtest.h>

#include "platform/Physics.h"
#include "platform/Ui.h"
#include "platform/World.h"
#include "run/NaveController.h"

namespace {

// The pressed button's object name under ControlesNave and the value NaveController::Comandos must
// hold for as long as it stays pressed.
struct ControlCase {
  const char* button;
  int whileHeld;
};

TEST(ShipControls, HoldingUpOrDownSteersAndLettingGoHoldsTheHeight) {
  // Layer collisions live outside the World, so they are reset before the scene loads and again at
  // the end.
  rf::resetLayerCollisions();
  rf::World world;
  world.setAssetRoot(RUNFIRE_SOURCE_ASSETS);
  ASSERT_TRUE(world.loadSceneNow("Jogo")) << world.lastError();
  rf::GameObject* controls = world.findObject("Canvas")->findChild("ControlesNave");
  ASSERT_NE(controls, nullptr);
  controls->setActive(true);  // the HUD shows them in flight
  // Comandos is static: the 0 checked after Subir is released is also the state in which Descer is
  // then pressed.
  for (ControlCase c : {ControlCase{"Subir", 2}, ControlCase{"Descer", 1}}) {
    auto* button = controls->findChild(c.button)->getComponent<rf::Button>();
    ASSERT_NE(button, nullptr) << c.button;
    button->press();
    EXPECT_EQ(NaveController::Comandos, c.whileHeld) << c.button;
    button->release();
    EXPECT_EQ(NaveController::Comandos, 0) << c.button;
  }
  rf::resetLayerCollisions();
}

}  // namespace
