#pragma once
// SpawnBulletController: the runner's gun, and the owner of the pools of
// everything that is fired or explodes again and again in a run.
//
// The gun. Its object's position is the muzzle. Scene data binds SuperShoot
// to pressing the fire control and Shoot to letting go: a tap fires a normal
// bullet, a hold of 1.15 game seconds or more fires a super bullet.
//   Gate (both operations, tested in this order): nothing happens while the
//   character's flag "Dead" or "Slide" is set, before the run has begun
//   (run::PlayerController::inicio), in ship mode ("Fumaca") or while travar is set.
//   A press or a release refused by the gate changes nothing: a charge under
//   way goes on and a completed one is kept for the next allowed shot.
//   Charge (ComecarContar, started by SuperShoot after stopping every routine
//   of the gun): both auras off; after 0.15 s the charging aura "aura" shows
//   and the flag "Shoot" is cleared; after a further 1 s contagemSuper is set
//   and the charged aura "auraAtiva" shows too.
//   Shot: the next bullet in turn (a super bullet while contagemSuper) is
//   switched off, moved to the muzzle and switched on, its velocity
//   untouched: a bullet still flying is taken back and flies on from the
//   muzzle (switched off first so that the streamer's area, which switches
//   off bullets leaving it, sees it leave before the jump, not after it);
//   the flag "Shoot" is set, the shot
//   sound plays once on Audio::play, the muzzle flash "raioBala" restarts,
//   both auras go off, ContinuarAnim clears "Shoot" 0.4 s later, the charge
//   is stopped and contagemSuper cleared. There is no fire-rate limit.
//   Every frame in ship mode or while dead the gun's routines stop, both
//   auras go off and the charge is lost; "Shoot" is left as it is.
// A missing animator closes the gate; missing auras, flash or sound are
// skipped; a missing bullet ends the shot before anything else changes.
//
// Pools. At creation the component builds the shared pools (SharedPools)
// from its seven templates; it derives from them, so their fields and
// getters keep the names SpawnBulletController::explosionBala and so on.
// The runner's own bullets are scene objects listed in bulletList (10 used)
// and bulletSuperList (3 used), served in turn by GetBullet and
// GetBulletSuper.

#include <vector>

#include "game/RunValues.h"
#include "platform/Animator.h"
#include "platform/Component.h"
#include "platform/Names.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "weapons/SharedPools.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class SpawnBulletController : public rf::Component, public run::SpawnBulletController, public SharedPools {
 public:
  static void describe(rf::TypeBuilder<SpawnBulletController>& d);

  static constexpr int kBullets = 10;      // entries of bulletList that are used
  static constexpr int kSuperBullets = 3;  // entries of bulletSuperList that are used

  // ---- scene data: the pool templates (named as their copies expect) ----
  rf::Ref<rf::GameObject> BolaFogo;
  rf::Ref<rf::GameObject> Missil;
  rf::Ref<rf::GameObject> Meteoro;
  rf::Ref<rf::GameObject> Explosion;
  rf::Ref<rf::GameObject> ExplosionMeteoro;
  rf::Ref<rf::GameObject> ExplosionBala;
  rf::Ref<rf::GameObject> BulletInimigo;
  // ---- scene data: the runner's bullets ----
  std::vector<rf::Ref<rf::GameObject>> bulletList;       // at least 10
  std::vector<rf::Ref<rf::GameObject>> bulletSuperList;  // at least 3

  // ---- scene data: the gun ----
  rf::Ref<rf::Animator> Anim;         // the character's: "Dead", "Slide", "Fumaca" read, "Shoot" set
  rf::Ref<rf::GameObject> aura;       // the charging aura
  rf::Ref<rf::GameObject> auraAtiva;  // the charged aura
  rf::ClipName soundShoot;            // played once per shot
  rf::Ref<rf::GameObject> raioBala;   // muzzle flash, switched off and on at each shot

  // Run state (travar, all player guns locked; false at creation):
  // run::SpawnBulletController.

  // ---- the gun's state ----
  bool contagemSuper = false;  // the charge is complete: the next shot is a super bullet
  rf::RoutineHandle carga;     // the charge routine last started (empty before the first)

  // The pools, their counter and their getters: SharedPools.
  int conte = -1;       // last index handed out by GetBullet
  int conteSuper = -1;  // last index handed out by GetBulletSuper

  // Cyclic over the first 10 of bulletList / the first 3 of bulletSuperList;
  // the first call after creation returns index 0. Null if the list is
  // shorter than that or the entry is gone.
  rf::GameObject* GetBullet();
  rf::GameObject* GetBulletSuper();

  // Fires one bullet; bound to letting go of the fire control.
  void Shoot();
  // Starts charging a super shot; bound to pressing the fire control.
  void SuperShoot();
  // The charge: 0.15 s to the charging aura, 1 s more to a full charge.
  rf::Routine ComecarContar();
  // The shot's pose: "Shoot" set, cleared 0.4 s later; ends a frame after.
  rf::Routine ContinuarAnim();

  void onCreate() override;
  void onFrame() override;

 private:
  bool fechado() const;  // the gate
  void apagarAuras();    // auraAtiva off, then aura off
};
