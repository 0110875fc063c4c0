#pragma once
// InimigoRobo: the robot boss, on the robot's body object (the one that
// moves, takes the hits, carries the trigger area and the robot's animator).
// The level table (ControlarGUI) copies a robot template at levels 2, 6, 10,
// 14, 16 and every even level from 18; the copy's creation starts the fight.
//
// Creation, in this order: the boss track on the main camera's AudioBoss;
// run::SpawnCenario::BossActive and run::ControlarGUI::travarXp set; the level
// clean-up started (segments, flying hazards and missiles go, then the arena
// comes in while running); lifeAcaba ← life and MaxBarra ← the bar's scale;
// anim (own) and animPlayer ("Player") found; in flight the body jumps to
// height 12; playerPos found; Iniciar(2) started.
//
// Timeline, in game seconds from creation:
//   0 .. 2        Iniciar: the player's guns locked (SpawnBulletController::
//                 travar), the "Ready?" banner switched off and on (replayed)
//   2             guns unlocked, trocarPos starts
//   every tempoDisparo
//                 a new target height (transy) from the character's height:
//                 flying, that height + 0.8; running, the row's band
//                 (−2.7, −0.7, 1.2, 3.3; any other height is kept as is);
//                 one shot allowed (disp) and iniciar set
// Each frame while iniciar is set and the robot's own "Dead" flag is clear,
// the body eases vertically towards transy (y += (transy − y) ×
// min(1, Δt × rate), rate speedNave flying and speed running, Δt the frame's
// game time); within ± 0.1 of it a pending shot is fired: one draw in
// [0, 20), a 1 raising the shield ("Ativar" on escudo, even when it is up),
// then shoot(). While the character is dead the arrival spends the shot
// without firing; while all six robot bullets fly it is tried again next
// frame (with a new draw). The x is never changed: keeping the robot ahead
// of the character is the template's business (a follower on its root).
//
// shoot(): a bullet from SharedPools::poolBulletInimigo at
// SetBullet, tagged "DeadNave" on layer 0 in flight, or "Dead" on the layer
// of its row running (−2.7: 0, −0.7: 10, 1.2: 11, 3.3: 14, matched on the
// height written in the general number form; any other height keeps the
// bullet's layer), then switched on, and "Atirar" set on anim when it has
// that trigger (the attack pose and its sound are animation data). The
// bullet's flight and its end belong to its template.
//
// Hits (trigger contacts while "Dead" is clear): "Bullet", "BulletNave" and
// "SuperBullet" do their damage by the one hit rule (Hit: the stored damage,
// or the shot's fallback while it is not above 0), every one of them spent
// and shown by the impact explosion. A bullet already switched off in this
// step (the shield in front took it) does nothing. The ship's laser does not
// hurt the robot.
//
// DiminuirVida: life off, the bar at lifeAcaba × MaxBarra ÷ life (0 when
// life is not above 0), the parts flashed red for 0.2 s. At 0 or less, once:
// the normal track back, travarXp cleared, every "DeadNave" (flying) or
// "Dead" (running) object switched off, BossActive cleared, "Dead" set, the
// bar emptied, ganhoXp ÷ run::ControlarGUI::nivel added to run::ControlarGUI::xp, a
// GanhoXp text "+ganhoXp" made under instXp for 3 s, Pai destroyed 5 s
// later, and, when no segment ("Fim") is left, SpawnCenario asked for the
// next one. A damage that is negative or not finite is ignored (a call from
// scene data must neither heal the robot nor make it unbeatable), and so is
// any damage after the defeat.
//
// Missing scene objects or components end the step that meets them.

#include <vector>

#include "game/RunValues.h"
#include "platform/Animator.h"
#include "platform/Component.h"
#include "platform/Drawing.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/Ui.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class InimigoRobo : public rf::Component, public run::InimigoRobo {
 public:
  static void describe(rf::TypeBuilder<InimigoRobo>& d);

  // Run state (derrotados): run::InimigoRobo.

  rf::Ref<rf::Animator> animPlayer;   // the character's: "Dead" and "Fumaca" read
  rf::Ref<rf::Animator> anim;         // the robot's own: flag "Dead" (trigger "Atirar" if it has one)
  rf::Ref<rf::GameObject> SetBullet;  // scene: where the bullets start
  rf::Ref<rf::GameObject> playerPos;  // the character
  rf::Vec2 vec;                       // unused
  float transy = 0;                   // target height, world y
  float speed = 0;                    // scene: vertical approach rate running, per second
  float speedNave = 0;                // scene: the same flying
  float life = 0;                     // scene: full life, above 0
  float ganhoXp = 0;                  // scene: experience for the defeat, before ÷ level
  float lifeAcaba = 0;                // remaining life, life at creation
  float MaxBarra = 0;                 // the bar's horizontal scale at creation
  rf::Ref<rf::Bar> BarraVida;         // scene: the robot's life bar
  rf::Ref<rf::GameObject> instXp;     // scene: the experience text is made as its child
  rf::Ref<rf::GameObject> GanhoXp;    // scene: the experience text's template (a Text on or below it)
  std::vector<rf::Ref<rf::Sprite>> SpriteParts;  // scene: the parts flashed red
  bool disp = false;                             // one shot may be fired on arrival
  rf::Ref<rf::Animator> escudo;                  // scene: the shield's controller; trigger "Ativar"
  rf::Ref<rf::GameObject> Pai;                   // scene: the whole robot, destroyed 5 s after the defeat
  bool iniciar = false;                          // the robot acts; set by the first target choice
  float tempoDisparo = 0;                        // scene: game seconds between targets (and shots)

  void shoot();
  void AtivarEscudo();
  void DiminuirVida(float vida);
  rf::Routine Iniciar(float ini);
  rf::Routine trocarPos();
  rf::Routine mudaCor();
  rf::Routine Apagar();

  // True once defeated.
  bool derrotado() const { return derrotado_; }

  void onCreate() override;
  void onFrame() override;
  void onContactEnter(rf::Collider& other) override;

 private:
  bool voando() const;
  bool disparar();
  void derrota();

  bool derrotado_ = false;
};
