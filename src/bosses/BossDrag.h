#pragma once
// BossDrag: the dragon boss, on the dragon's body (the object that moves,
// takes the hits and carries the trigger area tagged "FimDrag"). A copy of
// a dragon template is made by the level table; its creation starts the
// fight and nothing else does.
//
// Creation: the boss track plays, the ground stream stops and experience is
// held (LimpezaBoss::chegada); anim's "Speed" ← SpeedAnim; Iniciar(0)
// replays the "Ready?" banner and starts the roar on the next frame; the
// bar's full scale and the phase thresholds (75 % and 50 % of Life) are
// taken; the character ("Player"), its animator and the camera rig's
// animator ("Movimentar") are found by name; the level clean-up (Apagar)
// starts and `trans` is switched on.
//
// Roar (Rugir), game seconds from its start: 0 golden flash, invulnerable,
// the character's guns locked (run::SpawnBulletController::travar); 2 "Abrir" on
// animDrag, roar sound, the view shakes ("Tremer" on animCam); 3 the flame
// `fire` shows; 4 flame and shake off, the first target height taken, the
// dragon active (comecar) and vulnerable, guns unlocked, the first attack
// (Disparar); and, when no segment is left, the arena moves in while
// running (LimpezaBoss::moverArena).
//
// Fight (each frame, skipped while the time scale is 0, the character is
// dead or comecar is clear): the dragon closes on transy at rate speed
// (speedNave in flight) per second, a fraction min(1, Δt × rate) of the gap
// per frame, vertically only; within 0.05 of it, when disp is set, it
// attacks: an integer draw of 0..7 (rf::Random) gives the fire breath
// (DispararFogo) on 1 and a fire ball (Disparar) otherwise.
//   Disparar: "Abrir" for 1 game second (the attack animation calls Shoot
//   and AudioShoot), then a new target and `seconds` real seconds of pause.
//   DispararFogo: still and invulnerable with the golden flash; "Abrir",
//   shake and roar for 1 s, the breath `fogo` for 5 s, 1 s more, a new
//   target and the pause; then vulnerable and active again.
// Target heights (alturaAtaque / alturaRugido) by bands of the character's
// height: [-4, -1.5) -2.5, [-1.5, 0.2) -0.35 (roar -0.2), [0.2, 2.3) 1.65
// (roar 1.8), [2.3, 5) 3.7, anything else the height itself. The roar's
// bands apply on foot only; in flight the roar aims at the raw height.
//
// Shoot: the next of the three pooled fire balls in turn (1, 2, 0, ...,
// taken back even while it flies) moves to `spawn` and is switched on; in
// flight tagged "DeadNave" on layer 0, on foot tagged "Dead" on the layer of
// the row its target height names (-2.5 → 0, -0.35 → 10, 1.65 → 11, 3.7 →
// 14; any other height keeps the ball's layer).
//
// Damage, ignored while invulnerable or defeated: a "Bullet", "BulletNave"
// or "SuperBullet" entering does its damage by the one hit rule (Hit),
// every one of them spent and shown by the impact explosion. DiminuirVida (the laser, every frame it burns)
// takes its argument, with no explosion; a damage that is not finite is
// ignored. Every hit updates the bar (lifeAcaba × MaxBarra ÷ Life) and
// flashes red for 0.2 s. Phases, only for a dragon whose Life exceeds 1000:
// at 75 % or less phase 2 (seconds 1, speed × 1.5, and in the laser's form
// speedNave too), at 50 % or less phase 3 (seconds 0, speed × 1.1; laser
// form × 1.2 for both); one hit may pass both.
//
// Defeat (life at 0 or less), once: music back, experience unlocked, the
// hazards of the present mode switched off, the stream free again
// (LimpezaBoss::derrota); anim's "Dead" (the death animation, which ends by
// calling Destruir), an empty bar; GanhoXp ÷ level of experience with a
// "+GanhoXp" text at instXp for 3 s; a segment asked for when none is left.
// The defeated dragon still moves and attacks until Destruir, which stops
// the shake and every routine, asks for a segment when none is left and
// destroys `pai`, the whole copy.
//
// Missing scene objects and references skip the steps that need them.

#include <vector>

#include "game/RunValues.h"
#include "platform/Animator.h"
#include "platform/Component.h"
#include "platform/Drawing.h"
#include "platform/Names.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/Sound.h"
#include "platform/Ui.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class BossDrag : public rf::Component, public run::BossDrag {
 public:
  static void describe(rf::TypeBuilder<BossDrag>& d);

  // Run state (enfrentados, vencidos): run::BossDrag.

  rf::Ref<rf::Animator> animDrag;           // scene: the attack controller, flag "Abrir"
  rf::Ref<rf::Animator> animCam;            // the camera rig's, found at creation: flag "Tremer"
  bool comecar = false;                     // active: moves, Shoot and AudioShoot act
  rf::Ref<rf::GameObject> bolas;            // scene, not read
  rf::Ref<rf::GameObject> spawn;            // scene: where fire balls start
  rf::Ref<rf::GameObject> SuperFogo;        // scene, not read
  rf::Ref<rf::GameObject> player;           // the character, found at creation
  float transy = 0;                         // target height, world y
  bool disp = false;                        // an attack may start on arrival
  rf::Ref<rf::GameObject> fire;             // scene: the roar's flame
  rf::Ref<rf::Bar> Barra;                   // scene: the life bar
  float Life = 0;                           // scene: full life, above 0
  float lifeAcaba = 0;                      // scene, then logic: remaining life
  float MaxBarra = 0;                       // the bar's horizontal scale at creation
  rf::Ref<rf::Animator> anim;               // scene: the dragon's own, float "Speed", flag "Dead"
  float GanhoXp = 0;                        // scene: experience of the defeat, before ÷ level
  std::vector<rf::Ref<rf::Sprite>> sprite;  // scene: the parts whose colour flashes
  rf::Ref<rf::GameObject> pai;              // scene: the whole dragon, destroyed at the end
  float speed = 0;                          // scene, then phases: approach rate on foot, per second
  float speedNave = 0;                      // scene, then phases: approach rate in flight
  float porcent75 = 0;                      // 75 % of Life, at creation
  float porcent50 = 0;                      // 50 % of Life, at creation
  float seconds = 0;                        // scene, then phases: attack pause, real seconds
  rf::Ref<rf::Animator> animPlayer;         // the character's, found at creation: "Dead", "Fumaca"
  rf::Ref<rf::GameObject> trans;            // scene: an effect switched on at creation
  rf::Ref<rf::GameObject> ganhoXp;          // scene: experience text template (a text label below)
  rf::Ref<rf::GameObject> instXp;           // scene: where the experience text shows
  rf::ClipName rugir;                       // scene: the roar
  rf::ClipName rugirShoot;                  // scene: the shot
  rf::Ref<rf::SoundSource> play;            // scene: plays rugir and rugirShoot
  int conte = 0;                            // fire ball last taken from the pool
  float SpeedAnim = 0;                      // scene: anim's "Speed" at creation
  bool invuneravel = true;                  // all damage ignored
  int caso = 1;                             // phase 1, 2 or 3; only grows
  rf::Ref<rf::GameObject> fogo;             // scene: the fire breath

  void Shoot();
  void AudioShoot();
  void Destruir();
  rf::GameObject* GetFogo();
  void DiminuirVida(float vida);

  rf::Routine Iniciar(float ini);
  rf::Routine Rugir();
  rf::Routine Disparar();
  rf::Routine DispararFogo();
  rf::Routine mudaCor();
  rf::Routine BrilhoDourado();
  rf::Routine Apagar();

  // The target heights of the attacks and of the roar for a character height.
  static float alturaAtaque(float y);
  static float alturaRugido(float y);
  // The layer a fire ball on foot takes for a target height, or -1 (keep it).
  static int camadaDaAltura(float y);

  // Defeated: "Dead" on anim (or remembered without one).
  bool derrotado() const;

  void onCreate() override;
  void onFrame() override;
  void onContactEnter(rf::Collider& other) override;

 private:
  void dano(float d);
  void fase(float r, bool laser);
  void pintar(rf::Color c);
  bool voando() const;
  bool derrotado_ = false;
};
