#pragma once
// Monster: the common enemy, standing, walking or flying, with a life bar.
//
// Life. lifeAcaba starts at the scene's value (normally Life) and only goes
// down. Every hit sets the bar's horizontal scale to lifeAcaba × MaxBarra ÷
// Life (MaxBarra is the bar's scale at creation; 0 while Life is not above 0)
// and flashes the sprite red for 0.2 game seconds; overlapping flashes each
// run their own wait and the first to end turns the sprite white.
//
// Contacts (another collider entering the monster's trigger area), nothing
// while the monster is dead:
//   "Bullet", "BulletNave", "SuperBullet": the shot's damage, the bullet
//       spent and the impact explosion shown by the one hit rule (Hit),
//       except that a super bullet flies on (it can hurt several monsters in
//       a row); the hit sound plays on Audio::play.
//   "Explosao": kills at once, whatever the life.
// DiminuirVida is the damage path of the ship's laser, called every frame
// while it burns: no explosion, no sound.
//
// Death (deadMonstro), once: the animator's flag "Dead", an empty bar, the
// experience GanhoXp ÷ run::ControlarGUI::nivel (whole numbers, the fraction
// dropped; nothing at level 0) added to run::ControlarGUI::xp, the "+XP" label
// ganhoXp switched on, the horizontal velocity stopped; a monster whose
// object is named "Dragon" or "Abelha" gets gravity scale 5 and falls. Then
// the component is disabled. A dead monster stays where it is (its animator
// usually switches its trigger off) until its segment goes.
//
// Walking: at creation, when Run is set, the body's velocity becomes
// (Speed × run::PlayerController::SpeedGlobal, 0), once, at that moment's running
// speed; Speed is negative for a monster walking towards the runner.
//
// Missing pieces (animator, bar, sprite, body, label, sounds, pools) are
// skipped; the life and experience arithmetic never depends on them. Without
// an animator the monster remembers its death itself.

#include "game/RunValues.h"
#include "platform/Animator.h"
#include "platform/Body.h"
#include "platform/Component.h"
#include "platform/Drawing.h"
#include "platform/Names.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/Ui.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class Monster : public rf::Component, public run::Monster {
 public:
  // Run state (mortos): run::Monster.

  // ---- scene data (MaxBarra excepted) ----
  rf::Ref<rf::Animator> anim;       // the monster's own: flags "Run", "Dead"; trigger "Hit" if it has one
  bool Run = false;                 // the monster walks
  float MaxBarra = 0;               // the bar's full horizontal scale, read at creation
  rf::Ref<rf::Bar> Barra;           // the life bar
  rf::Ref<rf::Sprite> sprite;       // tinted red while hit
  rf::Ref<rf::Body> MonsterRgb;     // the monster's body
  float Speed = 0;                  // walking speed, a multiple of the running speed (sign: direction)
  rf::ClipName atingido;            // hit sound
  float Life = 0;                   // maximum life
  float lifeAcaba = 0;              // current life
  int GanhoXp = 0;                  // experience shown on the label (the gain is divided by the level)
  rf::Ref<rf::GameObject> ganhoXp;  // the "+XP" label, switched on at death; a text label below it

  static void describe(rf::TypeBuilder<Monster>& d);

  // Takes `vida` damage unless dead; dies at 0 life or less. A damage that is
  // not finite is ignored.
  void DiminuirVida(float vida);
  // The death step (see above).
  void deadMonstro();
  // Starts walking when Run is set.
  void iniciarMonstro();
  // The hit flash: red, then white after 0.2 game seconds.
  rf::Routine mudaCor();

  // True once the monster has died.
  bool morto() const;

  void onCreate() override;
  void onContactEnter(rf::Collider& other) override;

 private:
  void levarDano(float d);
  void atualizarBarra();
  void tocarAtingido();

  bool morreu_ = false;
};
