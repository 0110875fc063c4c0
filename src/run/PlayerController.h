#pragma once
// PlayerController: the running character ("Player", tag "Player", layer 8).
//
// It owns the run's runner values (static, process-wide, listed as
// "PlayerController.<field>"): a new run resets them in onCreate, except `c`,
// which carries its last value into the next run.
//
// Every physics step the horizontal velocity is forced to SpeedGlobal and
// isGround is cleared while the body moves vertically; the isGround sensor
// sets it again in the same step while the character rests on a row. Every
// frame the animation flag "Jump" follows isGround, the gravity scale is held
// at 5 and a pending blink request (invuneravel and c) starts Piscar.
//
// Rows are physics layers: 9 the lowest, 10, 11 and 14 raised rows that the
// character (layer 8) can drop through. Dropping switches the pair (row, 8)
// off in the process-wide layer table; jumps and spring bounces switch every
// row back on.
//
// Life: damage while not invulnerable takes life and starts the blink (0.7
// game seconds of invulnerability); at 0 life the animation flag "Dead" is set
// and SpeedGlobal drops to 0 at the next physics step. Missing display pieces
// (labels, bar, sprite, sounds, popup) are skipped; the life arithmetic never
// depends on them. Without the body or the animator an operation that needs
// them does nothing.
//
// Flight: touching an object named "ativaNave" while alive sets "Fumaca",
// switches the activator off, clears acabouNave and invuneravel, drops the
// gravity to 0, raises the camera rig ("Movimentar", flag "CameraNave"),
// destroys the pending segment ends ("Fim") and asks the streamer for a
// (flying) segment. Each frame of flight Nave() keeps the runner on layer 13
// and, once the climb is over, its height within 6.5 .. 15.14. The ship's
// destruction calls acabouNave(): "Fumaca", "Shoot" and "CameraNave" are
// cleared, the runner is back on layer 8 with no velocity or tilt, the laser
// ("Laser") goes, and Des() shows the landing effects for a second, then asks
// for a running segment unless one has been placed meanwhile. Segments are
// asked of the scene's streamer (SpawnCenario::requestPlacement); a landing
// during a boss fight sets the streamer's run::SpawnCenario::chaveBoss.

#include "game/RunValues.h"
#include "platform/Animator.h"
#include "platform/Body.h"
#include "platform/Component.h"
#include "platform/Drawing.h"
#include "platform/Names.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/Ui.h"
#include "run/Piscada.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class PlayerController : public rf::Component, public run::PlayerController {
 public:
  // Run state (SpeedGlobal, Life, coins, ...): run::PlayerController. The
  // runner's sprite is shared too, with the blink of every hit.
  static rf::Ref<rf::Sprite> sprite;  // hidden and shown by the blink

  // ---- scene data ----
  rf::Ref<rf::Animator> Anim;      // the character's controller: "Dead", "Fumaca", "Jump", ...
  rf::Ref<rf::Text> text;          // coin counter, "x" and the count
  rf::ClipName soundJump;          // played on a jump and on a drop through a row
  rf::Ref<rf::Bar> barra;          // life bar
  rf::ClipName Vida;               // heart sound
  rf::ClipName coin;               // coin sound
  rf::Ref<rf::GameObject> vida;    // heal popup template; a text label on it or below
  rf::Ref<rf::GameObject> fumaca;  // landing effects (flight)
  rf::Ref<rf::GameObject> trans;

  // ---- state ----
  rf::Ref<rf::Body> PlayerRgb;  // the object's own body, taken at creation
  int layer2 = 9;               // the row last dropped through (9: none yet)
  // The blink's poses: the own sprite and those of the children "Salto"
  // (in the air) and "Morto" (dead), whichever the animation shows.
  Piscada piscada;

  static void describe(rf::TypeBuilder<PlayerController>& d);

  // Begins the run: speed 6, then the first segment. Bound to the run's start
  // in the scene.
  void Inicio();
  // Jumps with a force of 740 for one physics step. Refused while dead, at a
  // time scale other than 1, in the air or before Inicio.
  void Jump();
  // In the air: pushes down (force −1100 for one step). On a raised row:
  // drops through it. On the lowest row: lets the row dropped through last
  // collide again. Refused while dead or at a time scale other than 1.
  void Slide();
  // The flight step, every frame while "Fumaca" is set: layer 13 and, once
  // NaveController::desButon is set, the height clamped to 6.5 .. 15.14.
  void Nave();
  // Landing, called by the ship's destruction (see above). Without the
  // animator or the body it does nothing.
  void acabouNave();
  // The landing routine (game time): effects on and every "Fim" destroyed;
  // after 1 second a running segment is asked for if no "Fim" exists; effects
  // off. Ends with the run (a death stops it).
  rf::Routine Des();
  // Takes `vida` life unless invulnerable; then the death check and the bar.
  void DiminuirVida(float vida);
  // The blink (Piscada): seven waits of 0.1 game seconds, invulnerable
  // meanwhile, every pose hidden and shown in turn; at the end c is set.
  rf::Routine Piscar();

  // Switches collisions between the runner (8) and each row (9, 10, 11, 14)
  // back on where they are off: jumps and spring bounces.
  static void religarFileiras();

  void onCreate() override;
  void onPhysicsStep() override;
  void onFrame() override;
  void onContactEnter(rf::Collider& other) override;

 private:
  bool flag(const char* name) const;
  rf::Sprite* pose(const char* child) const;
  void verificarMorte();
  void atualizarBarra();
  void mostrarMoedas();
  void curar(rf::GameObject& coracao);
  void iniciarVoo(rf::GameObject& ativador);
  static void destruirFins();
  static void cameraNave(bool voando);
  void tocar(const rf::ClipName& clip);
};
