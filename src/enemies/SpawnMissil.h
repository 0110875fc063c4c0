#pragma once
// SpawnMissil: a spawner, carried by a segment, that sends NumeroMissil waves
// of two or three missiles (from SharedPools::poolMissil) across
// the flight band, each wave announced by warning markers one second ahead.
//
// Switched on (its segment comes alive): contador 0, chave true, cont 1; the
// Movimentar follower on this object or the nearest parent carrying one is
// switched on, so the spawner rides along with the character; six copies of
// Aviso are made, switched off, under this object's parent (avisList); after
// 2 game seconds (temporizador) the spawner is armed (atirar, never cleared:
// a spawner switched on again is armed at once and makes six more markers).
//
// Each frame while armed, in this order:
//   contador += frame time;
//   launch, when contador >= tempoSpawn, cont <= NumeroMissil and the flight
//     goes on (run::NaveController::acabouNave false): each announced height gets
//     a missile at (x + 3, height, z) of this spawner, switched on; contador
//     0 and chave true once a wave was announced (conta > 0), whether or not
//     the pool had a missile for every height, so an exhausted pool costs
//     missiles, never the timing of the later waves; cont += 1 in any case;
//   warning, when tempoSpawn - contador <= 1, chave, cont <= NumeroMissil and
//     the flight goes on: conta = 2 or 3; two heights are drawn in 6.5 .. 15,
//     the second redrawn until they are more than 2.5 apart; three fly at
//     6.5, 14.58 and one of 10.32, 12.18, 8.29; each height gets the next
//     marker of GetAviso at (x, height, z) of this spawner, switched off again
//     by Desactive 1 game second later; chave false until the next launch;
//   done, when cont > NumeroMissil and contador >= 2, or the ship is lost
//     (acabouNave): the follower is switched off, so the spawner stays behind
//     with its segment (again in each frame while it holds), and a memory
//     reclamation is asked once, when the spawner first lets go: a heap trim
//     in every frame would stall the rest of the flight.
// The first wave is thus announced 1 s before and launched tempoSpawn seconds
// after arming; each later one tempoSpawn seconds after the previous launch.
//
// Missing pieces (no Aviso, no follower, no free missile) skip what needs them.

#include <array>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Routine.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class SpawnMissil : public rf::Component {
 public:
  static constexpr int kAvisos = 6;

  static void describe(rf::TypeBuilder<SpawnMissil>& d);

  // ---- scene data ----
  rf::Ref<rf::GameObject> Aviso;  // warning marker template
  int NumeroMissil = 0;           // number of waves
  float tempoSpawn = 0;           // seconds from arming to the first launch, and between launches
  // ---- state ----
  float contador = 0;            // seconds since the last launch (since arming, for the first)
  std::vector<float> aleatorio;  // heights of the announced wave, conta of them (room for 3 kept)
  bool chave = false;            // a warning may be shown; false from a warning to the next launch
  int cont = 0;                  // number of the next wave, from 1
  int conta = 0;                 // missiles in the announced wave, 2 or 3; 0 before the first warning
  int conteAviso = 0;            // index of the marker handed out last, 0 .. 5
  std::array<rf::Ref<rf::GameObject>, kAvisos> avisList;  // the warning markers
  bool atirar = false;                                    // armed

  void onActivate() override;
  void onFrame() override;
  // The next marker in turn: conteAviso steps 1, 2, .. 5, 0, 1, ..; the first
  // one handed out is avisList[1]. Null when that marker is gone.
  rf::GameObject* GetAviso();
  // Waits tempo game seconds, then arms the spawner.
  rf::Routine temporizador(float tempo);
  // Waits temp game seconds, then switches the marker aviso off.
  rf::Routine Desactive(rf::Ref<rf::GameObject> aviso, float temp);

 private:
  void seguidor(bool ligado);
  void avisar();
  bool soltou_ = false;  // the follower was let go and the reclamation asked, since the last switch-on
};
