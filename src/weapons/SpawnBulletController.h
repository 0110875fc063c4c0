#pragma once
// SpawnBulletController: the runner's gun, and the owner of the pools of
// everything that is fired or explodes again and again in a run.
//
// Pools. At creation the component copies each of its seven templates a
// fixed number of times (no parent, at the template's position, switched off
// at once) into the static arrays below, replacing the arrays of an earlier
// creation (whose objects went with their scene). A pooled object is free
// while its own active flag is off; nothing is handed back explicitly: the
// user switches it off when it is done. The getters neither switch on nor
// move what they return.
//   first free: the lowest index that is switched off, or null when every
//               object is in use (the caller then skips its effect);
//   cyclic:     the next index in turn, in use or not (never null once the
//               pools exist); a caller that may receive an object still in
//               use switches it off and on again so it restarts.
// The runner's own bullets are scene objects listed in bulletList (10 used)
// and bulletSuperList (3 used), served in turn by GetBullet and
// GetBulletSuper.
//
// The pools hold references with generations: after their scene is gone
// every entry reads as null and every getter returns null.

#include <array>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class SpawnBulletController : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<SpawnBulletController>& d);

  static constexpr int kFogo = 3;
  static constexpr int kMissil = 10;
  static constexpr int kMeteoro = 6;
  static constexpr int kExplosion = 4;
  static constexpr int kExplosionMeteoro = 4;
  static constexpr int kExplosionBala = 10;
  static constexpr int kBulletInimigo = 6;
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

  // ---- the pools (one set for the whole program) ----
  static std::array<rf::Ref<rf::GameObject>, kFogo> bulletFogo;
  static std::array<rf::Ref<rf::GameObject>, kMissil> bulletMissil;
  static std::array<rf::Ref<rf::GameObject>, kMeteoro> bulletMeteoro;
  static std::array<rf::Ref<rf::GameObject>, kExplosion> explosion;
  static std::array<rf::Ref<rf::GameObject>, kExplosionMeteoro> explosionMeteoro;
  static std::array<rf::Ref<rf::GameObject>, kExplosionBala> explosionBala;
  static std::array<rf::Ref<rf::GameObject>, kBulletInimigo> bulletInimigoRobô;
  // Last index handed out by poolExplosionBala; keeps counting across runs.
  static int conteExplosion;

  int conte = -1;       // last index handed out by GetBullet
  int conteSuper = -1;  // last index handed out by GetBulletSuper

  // First free.
  static rf::GameObject* poolMissil();
  static rf::GameObject* poolMeteoro();
  static rf::GameObject* poolExplosion();
  static rf::GameObject* poolExplosionMeteoro();
  static rf::GameObject* poolBulletInimigo();
  // Cyclic over the 10 bullet explosions; the first call of the program
  // returns index 1.
  static rf::GameObject* poolExplosionBala();
  // Cyclic over the first 10 of bulletList / the first 3 of bulletSuperList;
  // the first call after creation returns index 0. Null if the list is
  // shorter than that or the entry is gone.
  rf::GameObject* GetBullet();
  rf::GameObject* GetBulletSuper();

  void onCreate() override;

 private:
  void buildPools();
};
