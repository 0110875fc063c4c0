#pragma once
// LimpezaBoss: the steps that both bosses take on the level around them,
// written once. A boss copy calls them from its creation, its defeat and its
// removal; the routine belongs to the boss component that starts it, so it
// ends with the boss.
//
// Arrival (chegada): the music switches to the boss track (AudioBoss on the
// main camera), run::SpawnCenario::BossActive stops the ground segments and
// run::ControlarGUI::travarXp holds the experience at 0.
//
// Clean-up (apagar), a timed routine: it lists the segments ("Fim"), the
// flying hazards ("DeadNave") and the missiles ("Missil"), and remembers the
// active "Arena"; then, every 0.05 game seconds until no segment is left, it
// switches the remembered arena off (or, when there was none, only looks it
// up again), destroys the listed segments and flying hazards and switches
// the missiles off (back to their pool). Pooled objects tagged "DeadNave"
// (fire balls and enemy bullets still flying from an earlier fight in the
// air) are switched off like the missiles instead of being destroyed: a
// destroyed pool entry would leave a hole that every later fight and meteor
// wave finds empty. With no segment left it asks the runtime to hand back
// unused memory. When arenaApos is 0 or more it then waits that many game
// seconds and, if still no segment exists, moves the arena in (moverArena).
//
// Defeat (derrota): the music switches back, experience is unlocked, every
// hazard of the character's present mode ("DeadNave" in flight, "Dead" on
// foot) is switched off, and BossActive is cleared so that segments come
// again. ganharXp adds gain ÷ run::ControlarGUI::nivel to the experience (nothing
// at a level of 0 or less, nothing for a gain that is not finite) and shows
// "+gain" on a copy of the experience text template for 3 seconds.
//
// Missing objects ("SpawnCenario", the camera's AudioBoss, the arena, the
// text template) skip their step; nothing here ends the program.

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Routine.h"

namespace rf {
class Animator;
}

namespace LimpezaBoss {

// How often the clean-up looks again for segments left, in game seconds.
inline constexpr double kIntervalo = 0.05;
// How long the experience text of a defeat stays, in game seconds.
inline constexpr double kTempoTextoXp = 3;

void chegada();
// arenaApos < 0: the arena is left to the boss.
rf::Routine apagar(double arenaApos);
// No segment (an object tagged "Fim") is left in the scene.
bool semSegmentos();
// run::SpawnCenario::chaveBoss set, then a placement asked of "SpawnCenario": the
// arena comes in while the character runs.
void moverArena();
// voando: the character's "Fumaca" flag at the moment of the defeat.
void derrota(bool voando);
void ganharXp(float ganho, rf::GameObject* modeloTexto, rf::Vec3 em);
// The character's flag by name, false without an animator.
bool flag(const rf::Animator* anim, const char* nome);

}  // namespace LimpezaBoss
