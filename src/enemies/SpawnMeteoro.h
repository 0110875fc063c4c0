#pragma once
// SpawnMeteoro: a spawner, carried by a segment, that sends meteors (from
// SharedPools::poolMeteoro) or bees (copies of `meteoro` when
// abelhas is set) across the screen at random heights, and now and then a
// small dragon. It rides along with the character through its Movimentar
// follower `mov`, which scene data leaves switched on.
//
// Switched on, it starts Spawnmeteoro(2). One cycle:
//   wait tempo; one object at a height drawn in randomMin .. randomMax;
//   with even chance a second one more than intervalo above or below the
//     first (heights within first ± intervalo are drawn again); when the
//     range holds no such height the second object is left out, so scene
//     data cannot hang the game;
//   QuantMeteoro -= 1; objeto cleared; wait tempoSpawn;
//   one time in four a copy of `dragon` at (x + 2, a drawn height, 0),
//     destroyed 6 game seconds later;
//   wait tempoSpawn; with QuantMeteoro <= 0 the follower is switched off (the
//     spawner stays behind with its segment), the routines stop and a memory
//     reclamation is asked; otherwise the next cycle starts with no wait.
// An object goes to (x + 2, height, depth of `meteoro`) of this spawner: a
// bee is a new copy with no rotation, destroyed after 6 game seconds; a
// meteor is the first free one of the pool, moved there and switched on (none
// free: none placed). The routines stop with the object's switch-off.

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Routine.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class Movimentar;

class SpawnMeteoro : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<SpawnMeteoro>& d);

  // ---- scene data ----
  rf::Ref<rf::GameObject> meteoro;  // bee template (abelhas); its depth is that of what is placed
  rf::Ref<rf::GameObject> dragon;   // small dragon template
  rf::Ref<Movimentar> mov;          // follower, switched off when the spawner is done
  float tempoSpawn = 0;             // seconds between the meteor step and the dragon step, and between cycles
  float randomMin = 0, randomMax = 0;  // range of heights
  float intervalo = 0;                 // the second object is more than this far from the first, vertically
  int QuantMeteoro = 0;                // scene data, then own: cycles left
  bool abelhas = false;                // bees instead of pooled meteors
  // ---- state ----
  float aleatorioMeteoro = 0, aleatorioMeteoro2 = 0, aleatorioDragon = 0;  // heights drawn last
  rf::Ref<rf::GameObject> objeto;  // object placed last; cleared at the end of each meteor step

  void onActivate() override;
  // One cycle, after a first wait of tempo game seconds.
  rf::Routine Spawnmeteoro(float tempo);

 private:
  void colocar(float altura);
  bool segundaAltura();
};
