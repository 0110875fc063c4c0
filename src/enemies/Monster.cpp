/*
 * Runs a monster from its first step to its death, with lifeAcaba as the life left and the bar as
 * its picture. Bullets and DiminuirVida both go through levarDano and then test for death
 * themselves, while an "Explosao" contact empties the life directly. These paths meet in
 * deadMonstro, which pays the experience once and switches the component off.
 */
#include "enemies/Monster.h"

#include <cmath>

#include "game/HazardTraits.h"
#include "game/LifeBar.h"
#include "game/RunValues.h"
#include "game/TextoNumero.h"
#include "platform/Collider.h"
#include "platform/Describe.h"
#include "platform/RunState.h"
#include "platform/Sound.h"
#include "platform/World.h"
#include "run/Audio.h"
#include "weapons/Hit.h"

RF_COMPONENT(Monster)
RF_HAZARD_TRAITS(Monster, rf::kShootable)

namespace {

constexpr double kFlashSeconds = 0.2;
constexpr float kFallingGravity = 5;
constexpr rf::Color kRed{1, 0, 0, 1};
constexpr rf::Color kWhite{1, 1, 1, 1};
// Normal and ship bullets are spent on a monster; a super bullet flies on
// through it and can hurt the next one.
constexpr Hit::Rule kHits{.superFliesOn = true};

}  // namespace

void Monster::describe(rf::TypeBuilder<Monster>& d) {
  d.field("anim", &Monster::anim);
  d.field("Run", &Monster::Run);
  d.field("Barra", &Monster::Barra);
  d.field("sprite", &Monster::sprite);
  d.field("MonsterRgb", &Monster::MonsterRgb);
  d.field("Speed", &Monster::Speed);
  d.field("atingido", &Monster::atingido);
  d.field("Life", &Monster::Life);
  d.field("lifeAcaba", &Monster::lifeAcaba);
  d.field("GanhoXp", &Monster::GanhoXp);
  d.field("ganhoXp", &Monster::ganhoXp);
  d.op("DiminuirVida", &Monster::DiminuirVida);
  d.op("deadMonstro", &Monster::deadMonstro);
  d.op("iniciarMonstro", &Monster::iniciarMonstro);
}

// Either mark counts as dead: morreu_ covers a monster without an animator, and the "Dead" flag
// one whose animator was set from elsewhere.
bool Monster::morto() const { return morreu_ || (anim && anim->getBool("Dead")); }

void Monster::onCreate() {
  // Measured before the bar is first redrawn, because every later width is worked out from this
  // full scale.
  MaxBarra = LifeBar::fullScale(Barra.get());
  if (anim) anim->setBool("Run", Run);
  if (rf::GameObject* label = ganhoXp.get()) {
    if (auto* text = label->getComponentInChildren<rf::Text>()) {
      char buf[32];
      text->setText(TextoNumero::numero(buf, sizeof buf, "+", GanhoXp));
    }
  }
  iniciarMonstro();
}

void Monster::iniciarMonstro() {
  if (!Run) return;
  if (anim) anim->setBool("Run", true);
  // Set once from the running speed of this moment; a later change of SpeedGlobal does not reach
  // the monster unless iniciarMonstro is called again.
  if (MonsterRgb) MonsterRgb->setVelocity({Speed * run::PlayerController::SpeedGlobal, 0});
}

void Monster::atualizarBarra() { LifeBar::show(Barra.get(), lifeAcaba, Life, MaxBarra); }

void Monster::levarDano(float d) {
  lifeAcaba = lifeAcaba - d;
  atualizarBarra();
  if (anim && anim->hasParameter("Hit")) anim->setTrigger("Hit");
  startRoutine(mudaCor());
}

rf::Routine Monster::mudaCor() {
  if (sprite) sprite->setTint(kRed);
  co_await rf::waitSeconds(kFlashSeconds);
  if (sprite) sprite->setTint(kWhite);
}

void Monster::tocarAtingido() {
  if (rf::SoundSource* s = Audio::play.get()) s->playOneShot(atingido);
}

void Monster::onContactEnter(rf::Collider& other) {
  // Comes before Hit::take, so a dead monster does not use up bullets.
  if (morto()) return;
  rf::GameObject& o = other.gameObject();
  if (const Hit::Result hit = Hit::take(o, kHits)) {
    levarDano(hit.damage);
    tocarAtingido();
    if (lifeAcaba <= 0) deadMonstro();
  } else if (o.tag() == "Explosao") {
    lifeAcaba = 0;
    atualizarBarra();
    startRoutine(mudaCor());
    tocarAtingido();
    deadMonstro();
  }
}

void Monster::DiminuirVida(float vida) {
  // A damage that is not a number would leave the monster unkillable.
  if (morto() || !std::isfinite(vida)) return;
  levarDano(vida);
  if (lifeAcaba <= 0) deadMonstro();
}

void Monster::deadMonstro() {
  // Also reachable from scene data: a second death grants nothing.
  if (morto()) return;
  morreu_ = true;
  ++mortos;
  if (anim) anim->setBool("Dead", true);
  LifeBar::setScale(Barra.get(), 0);
  const int nivel = run::ControlarGUI::nivel;
  // Whole-number division: a GanhoXp of 25 at level 4 adds 6, not 6.25. Level 0 is skipped, as it
  // cannot divide.
  if (nivel != 0) run::ControlarGUI::xp += static_cast<float>(static_cast<long long>(GanhoXp) / nivel);
  if (rf::GameObject* label = ganhoXp.get()) label->setActive(true);
  if (MonsterRgb) {
    rf::Vec2 v = MonsterRgb->velocity();
    // Only the run is stopped; the vertical speed is kept, so a monster in the air goes on
    // falling.
    MonsterRgb->setVelocity({0, v.y});
    const std::string& nome = gameObject().name();
    if (nome == "Dragon" || nome == "Abelha") MonsterRgb->setGravityScale(kFallingGravity);
  }
  setEnabled(false);
}
