/*
 * Polls two buttons each frame and passes them to the runner or the ship, as the animator's
 * "Fumaca" decides. In flight, upJump and upSlide carry the held state between frames.
 */
#include "run/InputhTeclado.h"

#include "platform/Describe.h"
#include "platform/Input.h"
#include "platform/World.h"

RF_COMPONENT(InputhTeclado)

void InputhTeclado::describe(rf::TypeBuilder<InputhTeclado>& d) {
  d.field("player", &InputhTeclado::player);
  d.field("nave", &InputhTeclado::nave);
}

void InputhTeclado::onFrame() {
  if (!player || !player->Anim) return;
  if (rf::timeScale() == 0) return;
  const rf::Input& in = rf::input();
  if (player->Anim->getBool("Fumaca")) {
    if (!nave) return;
    if (in.isButtonPressed("Jump")) {
      nave->ccomandos(2);
      upJump = false;
    }
    // Tested after "Jump": both pressed in one frame steer down.
    if (in.isButtonPressed("Slide")) {
      nave->ccomandos(1);
      upSlide = false;
    }
    // Releases are read after presses, so a button pressed and released within one frame ends as
    // up.
    if (in.isButtonReleased("Slide")) upSlide = true;
    if (in.isButtonReleased("Jump")) upJump = true;
    if (upJump && upSlide) nave->ccomandos(0);
  } else {
    if (in.isButtonPressed("Jump") && PlayerController::isGround) player->Jump();
    if (in.isButtonPressed("Slide")) player->Slide();
  }
}
