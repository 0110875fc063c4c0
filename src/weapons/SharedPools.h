#pragma once
// SharedPools: the seven pools of everything that is fired or explodes again
// and again in a run (fire balls, missiles, meteors, explosions, bullet-hit
// explosions, the robot boss's bullets), one set for the whole program.
// Whoever needs a pooled object includes this header, not the gun's.
//
// Building. The runner's gun (SpawnBulletController) builds the pools at its
// creation from its scene-data templates, and owns them: it derives from this
// group, so SpawnBulletController::bulletFogo and the rest keep the names the
// scene knows. A build copies each template a fixed number of times (no
// parent, at the template's position, switched off at once), in the order of
// the fields below but with the bullet explosions third, and replaces the
// arrays of an earlier build, whose objects went with their scene. A missing
// template leaves its pool empty (every getter of it returns null).
//
// Use. A pooled object is free while its own active flag is off; nothing is
// handed back explicitly: the user switches it off when it is done. The
// getters neither switch on nor move what they return.
//   first free: the lowest index that is switched off, or null when every
//               object is in use (the caller then skips its effect);
//   cyclic:     the next index in turn, in use or not (never null once the
//               pools exist); a caller that may receive an object still in
//               use switches it off and on again so it restarts.
// The fire balls have no getter: the dragon takes them in turn with a
// counter of its own.
//
// The pools hold references with generations: after their scene is gone
// every entry reads as null and every getter returns null. Nothing here
// allocates once the pools are built: a request scans at most ten flags or
// steps one counter.

#include <array>

#include "platform/Object.h"
#include "platform/Ref.h"

class SharedPools {
 public:
  static constexpr int kFogo = 3;
  static constexpr int kMissil = 10;
  static constexpr int kMeteoro = 6;
  static constexpr int kExplosion = 4;
  static constexpr int kExplosionMeteoro = 4;
  static constexpr int kExplosionBala = 10;
  static constexpr int kBulletInimigo = 6;

  // The templates of one build; a null one leaves its pool empty.
  struct Templates {
    rf::GameObject* BolaFogo = nullptr;
    rf::GameObject* Missil = nullptr;
    rf::GameObject* Meteoro = nullptr;
    rf::GameObject* Explosion = nullptr;
    rf::GameObject* ExplosionMeteoro = nullptr;
    rf::GameObject* ExplosionBala = nullptr;
    rf::GameObject* BulletInimigo = nullptr;
  };

  static std::array<rf::Ref<rf::GameObject>, kFogo> bulletFogo;
  static std::array<rf::Ref<rf::GameObject>, kMissil> bulletMissil;
  static std::array<rf::Ref<rf::GameObject>, kMeteoro> bulletMeteoro;
  static std::array<rf::Ref<rf::GameObject>, kExplosion> explosion;
  static std::array<rf::Ref<rf::GameObject>, kExplosionMeteoro> explosionMeteoro;
  static std::array<rf::Ref<rf::GameObject>, kExplosionBala> explosionBala;
  static std::array<rf::Ref<rf::GameObject>, kBulletInimigo> bulletInimigoRobô;
  // Last index handed out by poolExplosionBala; never reset, it keeps
  // counting across runs.
  static int conteExplosion;

  // First free.
  static rf::GameObject* poolMissil();
  static rf::GameObject* poolMeteoro();
  static rf::GameObject* poolExplosion();
  static rf::GameObject* poolExplosionMeteoro();
  static rf::GameObject* poolBulletInimigo();
  // Cyclic over the 10 bullet explosions; the first call of the program
  // returns index 1.
  static rf::GameObject* poolExplosionBala();

  // One of the pooled shots (fire balls, robot bullets, meteors, missiles):
  // what a clean-up switches off instead of destroying.
  static bool isShot(const rf::GameObject* o);

  // Makes every pool again from the templates (see above).
  static void build(const Templates& t);
};
