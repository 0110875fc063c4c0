/*
 * Carries a boss fight's effects on the level through shared run values and objects found by tag
 * or name. chegada raises travarXp and BossActive and derrota clears them, so the two calls belong
 * together as a pair. Between them apagar is spread over frames: it sweeps, waits and searches
 * again until no "Fim" object remains, then may hand over to moverArena. ganharXp stands apart
 * from derrota and has to be called for itself.
 */
#include "bosses/LimpezaBoss.h"

#include <cmath>
#include <string>
#include <vector>

#include "bosses/AudioBoss.h"
#include "game/RunValues.h"
#include "game/TextoNumero.h"
#include "level/SpawnCenario.h"
#include "platform/Animator.h"
#include "platform/Ref.h"
#include "platform/Ui.h"
#include "platform/World.h"
#include "weapons/SharedPools.h"

namespace LimpezaBoss {

namespace {

void desligarTodos(const char* tag) {
  std::vector<rf::GameObject*> lista;
  rf::world().findObjectsWithTag(tag, lista);
  for (rf::GameObject* o : lista) o->setActive(false);
}

}  // namespace

bool flag(const rf::Animator* anim, const char* nome) { return anim && anim->getBool(nome); }

void chegada() {
  if (AudioBoss* a = AudioBoss::principal()) a->BossMusic();
  run::ControlarGUI::travarXp = true;
  run::SpawnCenario::BossActive = true;
}

bool semSegmentos() { return rf::world().findObjectWithTag("Fim") == nullptr; }

void moverArena() {
  run::SpawnCenario::chaveBoss = true;
  SpawnCenario::requestPlacement();
}

rf::Routine apagar(double arenaApos) {
  rf::World& w = rf::world();
  std::vector<rf::GameObject*> fim, deadNave, missil;
  w.findObjectsWithTag("Fim", fim);
  w.findObjectsWithTag("DeadNave", deadNave);
  w.findObjectsWithTag("Missil", missil);
  rf::Ref<rf::GameObject> arena(rf::findObject("Arena"));
  for (;;) {
    if (rf::GameObject* a = arena.get())
      a->setActive(false);
    else
      arena = rf::findObject("Arena");
    // Destruction waits for the end of the frame, so the lists stay valid through this step.
    for (rf::GameObject* o : fim) w.destroy(*o);
    for (rf::GameObject* o : deadNave) {
      if (SharedPools::isShot(o))
        o->setActive(false);
      else
        w.destroy(*o);
    }
    for (rf::GameObject* o : missil) o->setActive(false);
    // The wait lets the pending destructions happen; a search made before it would find the same
    // segments again. The first sweep runs even when no segment was listed, so the routine lasts
    // at least one interval.
    co_await rf::waitSeconds(kIntervalo);
    w.findObjectsWithTag("Missil", missil);
    w.findObjectsWithTag("DeadNave", deadNave);
    w.findObjectsWithTag("Fim", fim);
    if (fim.empty()) break;
  }
  w.reclaimMemory();
  if (arenaApos < 0) co_return;
  co_await rf::waitSeconds(arenaApos);
  // Checked again because a segment may have been placed during the wait.
  if (semSegmentos()) moverArena();
}

void derrota(bool voando) {
  if (AudioBoss* a = AudioBoss::principal()) a->NormalMusic();
  run::ControlarGUI::travarXp = false;
  desligarTodos(voando ? "DeadNave" : "Dead");
  run::SpawnCenario::BossActive = false;
}

void ganharXp(float ganho, rf::GameObject* modeloTexto, rf::Vec3 em) {
  if (!std::isfinite(ganho)) return;
  const int nivel = run::ControlarGUI::nivel;
  // A gain of 50 at level 4 adds 12.5, while the text below still shows the undivided 50.
  if (nivel > 0) run::ControlarGUI::xp += ganho / static_cast<float>(nivel);
  if (!modeloTexto) return;
  rf::GameObject& copia = rf::instantiate(*modeloTexto, em, 0);
  if (auto* t = copia.getComponentInChildren<rf::Text>()) {
    char buf[48];
    t->setText(TextoNumero::geral(buf, sizeof buf, "+", ganho));
  }
  rf::destroy(copia, kTempoTextoXp);
}

}  // namespace LimpezaBoss
