/*
 * Lists the shared static values declared in RunValues.h with rf::RunState, one macro line per
 * value, while the storage and starting values stay in the header's inline statics.
 */
#include "game/RunValues.h"

#include "platform/RunState.h"

// Every run value, listed under its scene name ("PlayerController.SpeedGlobal").
namespace run {

// The group and member must match the declaration in RunValues.h, so a rename there is repeated
// here. A value added there without a line here still works in play but is absent from this list.
// kStartSpeed has no entry, being a compile-time constant.
RF_RUN_VALUE(PlayerController, isGround)
RF_RUN_VALUE(PlayerController, layer)
RF_RUN_VALUE(PlayerController, SpeedGlobal)
RF_RUN_VALUE(PlayerController, inicio)
RF_RUN_VALUE(PlayerController, coins)
RF_RUN_VALUE(PlayerController, Life)
RF_RUN_VALUE(PlayerController, lifeAcaba)
RF_RUN_VALUE(PlayerController, maxBarra)
RF_RUN_VALUE(PlayerController, invuneravel)
RF_RUN_VALUE(PlayerController, c)

RF_RUN_VALUE(NaveController, acabouNave)
RF_RUN_VALUE(NaveController, desButon)
RF_RUN_VALUE(NaveController, Comandos)
RF_RUN_VALUE(NaveController, voos)
RF_RUN_VALUE(NaveController, perdas)
RF_RUN_VALUE(NaveController, lasers)

RF_RUN_VALUE(SpawnCenario, BossActive)
RF_RUN_VALUE(SpawnCenario, chaveBoss)
RF_RUN_VALUE(SpawnBulletController, travar)
RF_RUN_VALUE(LaserBeam, laserOn)

RF_RUN_VALUE(ControlarGUI, xp)
RF_RUN_VALUE(ControlarGUI, nivel)
RF_RUN_VALUE(ControlarGUI, travarXp)
RF_RUN_VALUE(ControlarGUI, time)

RF_RUN_VALUE(Monster, mortos)
RF_RUN_VALUE(BossDrag, enfrentados)
RF_RUN_VALUE(BossDrag, vencidos)
RF_RUN_VALUE(InimigoRobo, derrotados)

}  // namespace run
