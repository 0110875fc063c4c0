#include "enemies/RoboBomba.h"

#include <string>

#include "platform/Animator.h"
#include "platform/Body.h"
#include "platform/Collider.h"
#include "platform/Describe.h"
#include "platform/Drawing.h"
#include "platform/Random.h"
#include "platform/Sound.h"
#include "weapons/SharedPools.h"

RF_COMPONENT(RobôBomba)

namespace {
constexpr float kHitOffset = 0.2f;
constexpr double kFlashSeconds = 0.2;
constexpr rf::Color kRed{1, 0, 0, 1};
constexpr rf::Color kWhite{1, 1, 1, 1};
}  // namespace

void RobôBomba::describe(rf::TypeBuilder<RobôBomba>& d) {
  d.field("PontoA", &RobôBomba::PontoA);
  d.field("PontoB", &RobôBomba::PontoB);
  d.field("Speed", &RobôBomba::Speed);
  d.field("animGiro", &RobôBomba::animGiro);
  d.field("ChecarLugar", &RobôBomba::ChecarLugar);
  d.field("playerAudio", &RobôBomba::playerAudio);
  d.field("audioEx", &RobôBomba::audioEx);
  d.field("SpriteParts", &RobôBomba::SpriteParts);
}

void RobôBomba::onCreate() {
  chave = true;
  Rgb = getComponent<rf::Body>();
  if (Rgb) Rgb->setVelocity({Speed, 0});
  animObjeto = getComponent<rf::Animator>();
  tiros = 2;
  // The spinning part may sit below the robot, whose creation comes first:
  // its controller is loaded now so that the starting turn reaches it.
  if (rf::Animator* giro = animGiro.get(); giro && !giro->asset() && !giro->controller.empty()) {
    std::string erro;
    giro->setController(rf::AnimatorController::load(gameObject().world(), giro->controller.value, erro));
  }
  if (rf::Random::range(1, 3) == 1) virar("Esquerda", false);
}

void RobôBomba::virar(const char* gatilho, bool novaChave) {
  if (animObjeto) animObjeto->setTrigger(gatilho);
  if (Rgb) Rgb->setVelocity({-Rgb->velocity().x, 0});
  if (animGiro) animGiro->setFloat("Speed", -animGiro->getFloat("Speed"));
  chave = novaChave;
}

void RobôBomba::onFrame() {
  rf::GameObject* a = PontoA.get();
  rf::GameObject* b = PontoB.get();
  rf::GameObject* probe = ChecarLugar.get();
  if (!a || !b || !probe) return;
  const float x = probe->transform().position().x;
  if (x <= a->transform().position().x && chave) virar("Esquerda", false);
  if (x >= b->transform().position().x && !chave) virar("Direita", true);
}

void RobôBomba::onContactEnter(rf::Collider& other) {
  rf::GameObject& o = other.gameObject();
  rf::GameObject* ex = SharedPools::poolExplosionBala();
  const std::string& tag = o.tag();
  if (tag == "Bullet") {
    tiros = tiros - 1;
    if (ex) {
      ex->setActive(false);
      ex->setActive(true);
      const rf::Vec3 p = o.transform().position();
      ex->transform().setPosition({p.x + kHitOffset, p.y, 0});
    }
    o.setActive(false);
    startRoutine(mudaCor());
    if (tiros <= 0) explodir();
  } else if (tag == "SuperBullet" || tag == "Player") {
    explodir();
  }
}

rf::Routine RobôBomba::mudaCor() {
  for (auto& s : SpriteParts)
    if (s) s->setTint(kRed);
  co_await rf::waitSeconds(kFlashSeconds);
  for (auto& s : SpriteParts)
    if (s) s->setTint(kWhite);
}

void RobôBomba::explodir() {
  if (rf::SoundSource* src = playerAudio.get()) src->playOneShot(audioEx);
  if (animObjeto) animObjeto->setTrigger("Dead");
  if (Rgb) Rgb->setVelocity({0, 0});
  for (auto& s : SpriteParts)
    if (s) s->setVisible(false);
}
