/*
 * Runs the runner's gun as a charge started by SuperShoot and ended by Shoot. ComecarContar sets
 * contagemSuper when the charge is complete, and Shoot reads that flag to choose the bullet list,
 * then clears it. Both operations pass the same gate, fechado(), while onFrame cancels routines
 * and charge in the states that must not keep them. Creating the component also rebuilds the
 * shared pools.
 */
#include "weapons/SpawnBulletController.h"

#include "game/RunValues.h"
#include "platform/Describe.h"
#include "platform/RunState.h"
#include "platform/Sound.h"
#include "platform/World.h"
#include "run/Audio.h"

RF_COMPONENT(SpawnBulletController)

void SpawnBulletController::describe(rf::TypeBuilder<SpawnBulletController>& d) {
  d.field("BolaFogo", &SpawnBulletController::BolaFogo);
  d.field("Missil", &SpawnBulletController::Missil);
  d.field("Meteoro", &SpawnBulletController::Meteoro);
  d.field("Explosion", &SpawnBulletController::Explosion);
  d.field("ExplosionMeteoro", &SpawnBulletController::ExplosionMeteoro);
  d.field("ExplosionBala", &SpawnBulletController::ExplosionBala);
  d.field("BulletInimigo", &SpawnBulletController::BulletInimigo);
  d.field("bulletList", &SpawnBulletController::bulletList);
  d.field("bulletSuperList", &SpawnBulletController::bulletSuperList);
  d.field("Anim", &SpawnBulletController::Anim);
  d.field("aura", &SpawnBulletController::aura);
  d.field("auraAtiva", &SpawnBulletController::auraAtiva);
  d.field("soundShoot", &SpawnBulletController::soundShoot);
  d.field("raioBala", &SpawnBulletController::raioBala);
  d.op("Shoot", &SpawnBulletController::Shoot);
  d.op("SuperShoot", &SpawnBulletController::SuperShoot);
  d.op("ComecarContar", &SpawnBulletController::ComecarContar);
  d.op("ContinuarAnim", &SpawnBulletController::ContinuarAnim);
}

namespace {

constexpr double kAuraDelay = 0.15;  // from the press to the charging aura
constexpr double kChargeTime = 1;    // from the charging aura to a full charge
constexpr double kShotPose = 0.4;

void ligar(const rf::Ref<rf::GameObject>& o, bool on) {
  if (rf::GameObject* g = o.get()) g->setActive(on);
}

}  // namespace

void SpawnBulletController::onCreate() {
  travar = false;
  build({BolaFogo.get(), Missil.get(), Meteoro.get(), Explosion.get(), ExplosionMeteoro.get(),
         ExplosionBala.get(), BulletInimigo.get()});
  conte = -1;
  conteSuper = -1;
}

// After index 9 the next is 0. The turn advances before the size test, so a list of 7 gives null
// on three turns out of ten, and Shoot then fires nothing.
rf::GameObject* SpawnBulletController::GetBullet() {
  conte = conte + 1 > kBullets - 1 ? 0 : conte + 1;
  if (conte >= static_cast<int>(bulletList.size())) return nullptr;
  return bulletList[conte].get();
}

rf::GameObject* SpawnBulletController::GetBulletSuper() {
  conteSuper = conteSuper + 1 > kSuperBullets - 1 ? 0 : conteSuper + 1;
  if (conteSuper >= static_cast<int>(bulletSuperList.size())) return nullptr;
  return bulletSuperList[conteSuper].get();
}

// ---------------------------------------------------------------- the gun

bool SpawnBulletController::fechado() const {
  const rf::Animator* a = Anim.get();
  if (!a) return true;
  return a->getBool("Dead") || a->getBool("Slide") || run::PlayerController::inicio || a->getBool("Fumaca") ||
         travar;
}

void SpawnBulletController::apagarAuras() {
  ligar(auraAtiva, false);
  ligar(aura, false);
}

void SpawnBulletController::Shoot() {
  if (fechado()) return;
  // contagemSuper must be read before the end of this method, where it is cleared.
  rf::GameObject* bala = contagemSuper ? GetBulletSuper() : GetBullet();
  if (!bala) return;
  // A bullet still flying is switched off before the jump back, so that the
  // areas it was in see it go now: the streamer's area, seeing it leave
  // later, would switch it off for good. Its body keeps its velocity.
  bala->setActive(false);
  bala->transform().setPosition(transform().position());
  bala->setActive(true);
  Anim->setBool("Shoot", true);
  if (rf::SoundSource* s = Audio::play.get()) s->playOneShot(soundShoot);
  ligar(raioBala, false);
  ligar(raioBala, true);
  apagarAuras();
  startRoutine(ContinuarAnim());
  // Stops only the charge, because stopping every routine would also end the pose just started.
  // Without this, a tap released after 0.1 s would still show the aura 0.05 s later and go on to a
  // full charge.
  stopRoutine(carga);
  contagemSuper = false;
}

void SpawnBulletController::SuperShoot() {
  if (fechado()) return;
  // Ends an earlier charge, so two never run together, and also a pose still waiting to clear
  // "Shoot".
  stopAllRoutines();
  carga = startRoutine(ComecarContar());
}

rf::Routine SpawnBulletController::ComecarContar() {
  apagarAuras();
  contagemSuper = false;
  co_await rf::waitSeconds(kAuraDelay);
  // The press may have stopped ContinuarAnim before its 0.4 s were over, so the flag is cleared
  // here in its place.
  if (Anim) Anim->setBool("Shoot", false);
  ligar(aura, true);
  co_await rf::waitSeconds(kChargeTime);
  contagemSuper = true;
  ligar(auraAtiva, true);
}

rf::Routine SpawnBulletController::ContinuarAnim() {
  if (Anim) Anim->setBool("Shoot", true);
  co_await rf::waitSeconds(kShotPose);
  if (Anim) Anim->setBool("Shoot", false);
  co_await rf::nextFrame();
}

// "Slide" closes the gate but is not tested here, so a charge survives a slide. The routines are
// stopped before the flag is cleared, so that no pending charge can set it again.
void SpawnBulletController::onFrame() {
  const rf::Animator* a = Anim.get();
  if (!a || !(a->getBool("Fumaca") || a->getBool("Dead"))) return;
  stopAllRoutines();
  apagarAuras();
  contagemSuper = false;
}
