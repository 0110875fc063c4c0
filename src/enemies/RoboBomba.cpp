#include "enemies/RoboBomba.h"

#include <string>

#include "game/HazardTraits.h"
#include "platform/Animator.h"
#include "platform/Body.h"
#include "platform/Collider.h"
#include "platform/Describe.h"
#include "platform/Drawing.h"
#include "platform/Random.h"
#include "platform/Sound.h"
#include "weapons/Hit.h"
#include "weapons/SharedPools.h"

RF_COMPONENT(RobôBomba)
RF_HAZARD_TRAITS(RobôBomba, rf::kShootable)

namespace {
constexpr double kFlashSeconds = 0.2;
constexpr rf::Color kRed{1, 0, 0, 1};
constexpr rf::Color kWhite{1, 1, 1, 1};
// The runner's bullets only: a normal one is spent on the robot and shows
// the impact, a super one flies on and shows none.
constexpr Hit::Rule kHits{.shipBullets = false, .superFliesOn = true, .superShowsImpact = false};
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
  // Comes last because virar acts only on what is already found: the body, the robot's animator
  // and the spinning part's controller prepared above.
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
  // The probe can stay beyond an end for some frames after a turn. Testing chave as well lets each
  // end turn the robot once; without it the velocity would flip back in the next frame.
  if (x <= a->transform().position().x && chave) virar("Esquerda", false);
  if (x >= b->transform().position().x && !chave) virar("Direita", true);
}

void RobôBomba::onContactEnter(rf::Collider& other) {
  rf::GameObject& o = other.gameObject();
  // Every contact takes the next impact explosion, whatever touches the robot.
  const Hit::Result hit = Hit::take(o, kHits, SharedPools::poolExplosionBala());
  if (hit.shot == Hit::Shot::normal) {
    tiros = tiros - 1;
    startRoutine(mudaCor());
    if (tiros <= 0) explodir();
  } else if (hit.shot == Hit::Shot::super || o.tag() == "Player") {
    explodir();
  }
}

rf::Routine RobôBomba::mudaCor() {
  for (auto& s : SpriteParts)
    if (s) s->setTint(kRed);
  co_await rf::waitSeconds(kFlashSeconds);
  // A part may be destroyed during the wait, so each reference is tested again.
  for (auto& s : SpriteParts)
    if (s) s->setTint(kWhite);
}

void RobôBomba::explodir() {
  if (rf::SoundSource* src = playerAudio.get()) src->playOneShot(audioEx);
  if (animObjeto) animObjeto->setTrigger("Dead");
  // onFrame goes on after the blast, but a later turn only negates this zero, so the robot stays
  // put.
  if (Rgb) Rgb->setVelocity({0, 0});
  for (auto& s : SpriteParts)
    if (s) s->setVisible(false);
}
