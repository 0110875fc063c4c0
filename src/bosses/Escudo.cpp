#include "bosses/Escudo.h"

#include "platform/Collider.h"
#include "platform/Describe.h"
#include "platform/Sound.h"
#include "run/Audio.h"
#include "weapons/SharedPools.h"

RF_COMPONENT(Escudo)

namespace {

constexpr double kPiscar = 0.1;
constexpr float kExplosaoAdiante = 0.2f;
constexpr int kPiscaAte = 4;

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

rf::Routine Escudo::PiscarEscudo() {
  while (contarBalas >= 1 && contarBalas <= kPiscaAte) {
    if (sprite) sprite->setVisible(false);
    co_await rf::waitSeconds(kPiscar);
    if (sprite) sprite->setVisible(true);
    co_await rf::waitSeconds(kPiscar);
  }
}

void Escudo::derrubar() {
  stopAllRoutines();
  if (sprite) sprite->setVisible(true);
  if (anim) anim->setTrigger("Desativar");
}

void Escudo::gastarBala(rf::GameObject& bala) {
  bala.setActive(false);
  if (rf::GameObject* e = SharedPools::poolExplosionBala()) {
    e->setActive(false);
    e->setActive(true);
    const rf::Vec3 p = bala.transform().position();
    e->transform().setPosition({p.x + kExplosaoAdiante, p.y, 0});
  }
  if (rf::SoundSource* s = Audio::play.get(); s && !somAbsorve.empty()) s->playOneShot(somAbsorve);
}

void Escudo::onContactEnter(rf::Collider& other) {
  rf::GameObject& o = other.gameObject();
  // Spent on the robot's body or elsewhere in this same step.
  if (!o.activeInHierarchy()) return;
  const std::string& tag = o.tag();
  if (tag == "SuperBullet") {
    derrubar();
    gastarBala(o);
  } else if (tag == "Bullet" || tag == "BulletNave") {
    contarBalas = contarBalas - 1;
    if (contarBalas == 0)
      derrubar();
    else if (contarBalas > 0 && contarBalas <= kPiscaAte)
      startRoutine(PiscarEscudo());
    gastarBala(o);
  }
}
