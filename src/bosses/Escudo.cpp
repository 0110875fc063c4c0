/*
 * Counts the shots the shield absorbs and drops it when the count reaches 0 or a super shot lands.
 * onContactEnter lowers contarBalas and starts blink loops near the end, derrubar stops them and
 * triggers the drop, and ContadorBalas restores the count for the next raise.
 */
#include "bosses/Escudo.h"

#include "game/HazardTraits.h"
#include "platform/Collider.h"
#include "platform/Describe.h"
#include "platform/Sound.h"
#include "run/Audio.h"
#include "weapons/Hit.h"

RF_COMPONENT(Escudo)
RF_HAZARD_TRAITS(Escudo, rf::kShootable)

namespace {

constexpr double kPiscar = 0.1;
constexpr int kPiscaAte = 4;
// Every shot is spent on the shield, the super shot too.
constexpr Hit::Rule kHits{};

}  // namespace

void Escudo::describe(rf::TypeBuilder<Escudo>& d) {
  d.field("contarBalas", &Escudo::contarBalas);
  d.field("anim", &Escudo::anim);
  d.field("somAbsorve", &Escudo::somAbsorve);
  d.op("ContadorBalas", &Escudo::ContadorBalas);
}

void Escudo::onCreate() {
  sprite = getComponent<rf::Sprite>();
  maxBalas = contarBalas;
}

void Escudo::ContadorBalas() { contarBalas = maxBalas; }

// The count is read only between cycles, so a loop that ends by itself leaves the image visible.
rf::Routine Escudo::PiscarEscudo() {
  while (contarBalas >= 1 && contarBalas <= kPiscaAte) {
    if (sprite) sprite->setVisible(false);
    co_await rf::waitSeconds(kPiscar);
    if (sprite) sprite->setVisible(true);
    co_await rf::waitSeconds(kPiscar);
  }
}

void Escudo::derrubar() {
  // Loops stop before the image is shown; one stopped in its hidden half would otherwise leave the
  // shield invisible.
  stopAllRoutines();
  if (sprite) sprite->setVisible(true);
  if (anim) anim->setTrigger("Desativar");
}

void Escudo::onContactEnter(rf::Collider& other) {
  rf::GameObject& o = other.gameObject();
  // Spent on the robot's body or elsewhere in this same step.
  if (!o.activeInHierarchy()) return;
  const Hit::Result hit = Hit::take(o, kHits);
  if (hit.shot == Hit::Shot::super) {
    derrubar();
  } else if (hit.shot == Hit::Shot::normal) {
    // With a capacity of 10, the sixth shot leaves 4 and starts the first loop, and the tenth
    // leaves 0 and drops the shield.
    contarBalas = contarBalas - 1;
    if (contarBalas == 0)
      derrubar();
    else if (contarBalas > 0 && contarBalas <= kPiscaAte)
      startRoutine(PiscarEscudo());
  }
  if (rf::SoundSource* s = Audio::play.get(); hit && s && !somAbsorve.empty()) s->playOneShot(somAbsorve);
}
