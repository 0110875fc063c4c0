#pragma once
// NaveController: the ship ("Nave", tag "Nave", layer 13), a child of the
// runner switched on by the runner's animation while "Fumaca" is set. It
// steers the body given in `Rgb` (the runner's own), so runner and ship move
// as one: the runner's physics step sets the horizontal velocity, this one
// the vertical velocity and the tilt.
//
// A flight: the ship climbs at 15 units a second until its height reaches 9;
// then desButon is set and Comandos steers it (2 up, 1 down at `speed`, 0
// hold; any other value changes nothing), tilted ±5 degrees while it moves
// and level at the band's edges (6.6 and 15.12; the runner's flight step pins
// the height to 6.5 .. 15.14). The motor's pitch is 1.8 while it moves, 1
// while it holds. Nothing happens while the time scale is 0.
//
// Contacts: coins (tag "Coins") are destroyed and counted in
// PlayerController::coins without sound or label; "DeadNave" and "Missil"
// take 500 life unless the ship blinks (0.7 game seconds after a hit);
// "PoderLaser" gives the ship a copy of `laser` under the ship's parent at
// (2.4, −2.2), destroyed after 6 game seconds. At 0 life the ship is
// destroyed: acabouNave is set, life and bar are full again for the next
// flight and the runner lands (PlayerController::acabouNave).
//
// Life is the stored "vidaNave" (1000 when that is 0 or less), read at the
// first activation and at each destruction. Missing display pieces (bar,
// label, sprite, motor) are skipped; without `Rgb` the ship does not steer;
// without `ScriptPlayer` the ship's destruction does not land the runner.

#include "game/RunValues.h"
#include "platform/Body.h"
#include "platform/Component.h"
#include "platform/Drawing.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/Sound.h"
#include "platform/Ui.h"
#include "run/Piscada.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class PlayerController;

class NaveController : public rf::Component, public run::NaveController {
 public:
  // Run state (acabouNave, desButon, Comandos, voos, ...): run::NaveController.

  // ---- scene data ----
  float speed = 0;                         // vertical steering speed, units per second
  rf::Ref<rf::Body> Rgb;                   // the body the ship moves (the runner's)
  rf::Ref<rf::Bar> barra;                  // ship life bar: horizontal scale lifeAcaba × maxBarra ÷ Life
  rf::Ref<rf::Sprite> sprite;              // hidden and shown by the blink
  rf::Ref<rf::SoundSource> audi;           // motor; pitch 1.8 moving, 1 holding
  rf::Ref<PlayerController> ScriptPlayer;  // the runner, landed at the ship's destruction
  rf::Ref<rf::Text> text;                  // shows invuneravel as "True" or "False"
  rf::Ref<rf::GameObject> laser;           // template of the laser the power-up gives

  // ---- state ----
  float maxBarra = 0;   // full horizontal scale of `barra`, read at creation
  float angulo = 0;     // tilt of the body in degrees
  float Life = 0;       // maximum ship life
  float lifeAcaba = 0;  // current ship life
  bool invuneravel = false;
  rf::Transform* transformAtual = nullptr;  // its own transform, for the height tests
  Piscada piscada;                          // the blink of `sprite`

  static void describe(rf::TypeBuilder<NaveController>& d);

  // Both operations are virtual, so a stand-in (tests, tools) can take the
  // calls of the keyboard input and the fire areas in place of the ship.
  // Sets the steering command; called by InputhTeclado and the on-screen
  // ship controls: 0 hold the height, 1 down, 2 up.
  virtual void ccomandos(int comandos);
  // Damages the ship by `vida` unless it blinks; starts the blink, and at 0
  // life destroys the ship. Called by CurpirFogo. A damage that is not finite
  // is ignored.
  virtual void DiminuirVida(float vida);
  // The blink (Piscada): invulnerable for seven waits of 0.1 game seconds,
  // the sprite hidden and shown in turn, shown at the end.
  rf::Routine Piscar();

  void onCreate() override;
  void onPhysicsStep() override;
  void onContactEnter(rf::Collider& other) override;

 private:
  void atualizarBarra();
  void encherVida();
  void destruir();
  void darLaser(rf::GameObject& poder);
};
