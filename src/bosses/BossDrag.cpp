/*
 * Runs the dragon fight as a chain of timed routines plus a move made each frame. Creation leads
 * through Iniciar to Rugir, which sets comecar and starts the first Disparar. Each attack ends by
 * setting disp, and onFrame spends it on the next attack once the dragon has reached transy.
 * comecar gates movement and shots, invuneravel gates damage, and the routines switch both.
 * Contacts and the laser both go through dano and then fase, which speeds up the fight as life
 * falls. dano settles the defeat; Destruir removes the object later.
 */
#include "bosses/BossDrag.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "bosses/LimpezaBoss.h"
#include "game/HazardTraits.h"
#include "game/LifeBar.h"
#include "game/RunValues.h"
#include "game/TextoNumero.h"
#include "level/SpawnCenario.h"
#include "platform/Collider.h"
#include "platform/Describe.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/RunState.h"
#include "platform/World.h"
#include "weapons/Hit.h"
#include "weapons/SharedPools.h"

RF_COMPONENT(BossDrag)
RF_HAZARD_TRAITS(BossDrag, rf::kShootable)

namespace {

constexpr float kChegada = 0.05f;  // arrival band around the target height
constexpr float kMetadeDaVidaParaFases = 500;
constexpr rf::Color kAmarelo{1, 235.0f / 255, 4.0f / 255, 1};
constexpr rf::Color kCinza{0.5f, 0.5f, 0.5f, 1};
constexpr rf::Color kVermelho{1, 0, 0, 1};
constexpr rf::Color kAzul{0, 0, 1, 1};
constexpr rf::Color kBranco{1, 1, 1, 1};
constexpr double kPiscar = 0.02;
// Every shot is spent on the dragon, the super shot too.
constexpr Hit::Rule kHits{};

}  // namespace

// The ops are reached from outside: the attack animation calls Shoot and AudioShoot, the death
// animation Destruir, the laser DiminuirVida. Working state such as comecar, transy, disp and caso
// is not registered.
void BossDrag::describe(rf::TypeBuilder<BossDrag>& d) {
  d.field("animDrag", &BossDrag::animDrag);
  d.field("animCam", &BossDrag::animCam);
  d.field("bolas", &BossDrag::bolas);
  d.field("spawn", &BossDrag::spawn);
  d.field("SuperFogo", &BossDrag::SuperFogo);
  d.field("player", &BossDrag::player);
  d.field("fire", &BossDrag::fire);
  d.field("Barra", &BossDrag::Barra);
  d.field("Life", &BossDrag::Life);
  d.field("lifeAcaba", &BossDrag::lifeAcaba);
  d.field("anim", &BossDrag::anim);
  d.field("GanhoXp", &BossDrag::GanhoXp);
  d.field("sprite", &BossDrag::sprite);
  d.field("pai", &BossDrag::pai);
  d.field("speed", &BossDrag::speed);
  d.field("speedNave", &BossDrag::speedNave);
  d.field("seconds", &BossDrag::seconds);
  d.field("animPlayer", &BossDrag::animPlayer);
  d.field("trans", &BossDrag::trans);
  d.field("ganhoXp", &BossDrag::ganhoXp);
  d.field("instXp", &BossDrag::instXp);
  d.field("rugir", &BossDrag::rugir);
  d.field("rugirShoot", &BossDrag::rugirShoot);
  d.field("play", &BossDrag::play);
  d.field("SpeedAnim", &BossDrag::SpeedAnim);
  d.field("fogo", &BossDrag::fogo);
  d.op("Shoot", &BossDrag::Shoot);
  d.op("AudioShoot", &BossDrag::AudioShoot);
  d.op("Destruir", &BossDrag::Destruir);
  d.op("DiminuirVida", &BossDrag::DiminuirVida);
}

// ---------------------------------------------------------------- heights

float BossDrag::alturaAtaque(float y) {
  // Each band includes its lower edge and not its upper one, so -1.5 already belongs to the second
  // row and gives -0.35. The four fixed heights must print exactly as the strings in
  // camadaDaAltura, or balls on that row keep the layer of their last use.
  if (y >= -4 && y < -1.5f) return -2.5f;
  if (y >= -1.5f && y < 0.2f) return -0.35f;
  if (y >= 0.2f && y < 2.3f) return 1.65f;
  if (y >= 2.3f && y < 5) return 3.7f;
  return y;
}

float BossDrag::alturaRugido(float y) {
  if (y >= -4 && y < -1.5f) return -2.5f;
  if (y >= -1.5f && y < 0.2f) return -0.2f;
  if (y >= 0.2f && y < 2.3f) return 1.8f;
  if (y >= 2.3f && y < 5) return 3.7f;
  return y;
}

int BossDrag::camadaDaAltura(float y) {
  // The heights are compared as the text they print as, so a target that
  // only rounds to a band's height does not count as that band.
  char buf[32];
  // The roar's middle heights, -0.2 and 1.8, match no string here and give -1.
  TextoNumero::geral(buf, sizeof buf, "", y);
  if (std::strcmp(buf, "-2.5") == 0) return 0;
  if (std::strcmp(buf, "-0.35") == 0) return 10;
  if (std::strcmp(buf, "1.65") == 0) return 11;
  if (std::strcmp(buf, "3.7") == 0) return 14;
  return -1;
}

// ---------------------------------------------------------------- state

bool BossDrag::derrotado() const { return derrotado_ || (anim && anim->getBool("Dead")); }

// Read afresh on each call, so a character who takes off or lands during the fight changes the
// dragon's rate, targets and shots at once.
bool BossDrag::voando() const { return LimpezaBoss::flag(animPlayer.get(), "Fumaca"); }

void BossDrag::pintar(rf::Color c) {
  for (auto& s : sprite)
    if (s) s->setTint(c);
}

void BossDrag::onCreate() {
  ++enfrentados;
  LimpezaBoss::chegada();
  if (anim) anim->setFloat("Speed", SpeedAnim);
  // Started before the character is looked up below. That works because Rugir reads player only
  // after its four seconds of waits.
  startRoutine(Iniciar(0));
  MaxBarra = LifeBar::fullScale(Barra.get());
  // With a Life of 2000 these become 75 × 20 = 1500 and 50 × 20 = 1000. They are not recomputed,
  // so a later change of Life would not move the phases.
  porcent75 = 75 * (Life / 100);
  porcent50 = 50 * (Life / 100);
  rf::GameObject* p = rf::findObject("Player");
  animPlayer = p ? p->getComponent<rf::Animator>() : nullptr;
  rf::GameObject* rig = rf::findObject("Movimentar");
  animCam = rig ? rig->getComponent<rf::Animator>() : nullptr;
  player = p;
  startRoutine(Apagar());
  if (trans) trans->setActive(true);
}

// ---------------------------------------------------------------- routines

rf::Routine BossDrag::Iniciar(float ini) {
  if (rf::GameObject* ready = rf::findObject("Ready?")) {
    // Off first, so that a banner which is already active is really switched on again.
    ready->setActive(false);
    ready->setActive(true);
  }
  co_await rf::waitSeconds(ini);
  startRoutine(Rugir());
}

rf::Routine BossDrag::Rugir() {
  // Holds the dragon still and mutes Shoot and AudioShoot, which the animation could call while
  // "Abrir" is set for the roar.
  comecar = false;
  startRoutine(BrilhoDourado());
  invuneravel = true;
  run::SpawnBulletController::travar = true;
  co_await rf::waitSeconds(2);
  if (animDrag) animDrag->setBool("Abrir", true);
  if (play) play->playOneShot(rugir);
  if (animCam) animCam->setBool("Tremer", true);
  co_await rf::waitSeconds(1);
  if (fire) fire->setActive(true);
  co_await rf::waitSeconds(1);
  if (fire) fire->setActive(false);
  if (animDrag) animDrag->setBool("Abrir", false);
  if (animCam) animCam->setBool("Tremer", false);
  // Without the character the previous target goes through the same choice, so transy keeps a
  // usable value.
  const float y = player ? player->transform().position().y : transy;
  transy = voando() ? y : alturaRugido(y);
  comecar = true;
  run::SpawnBulletController::travar = false;
  invuneravel = false;
  startRoutine(Disparar());
  if (LimpezaBoss::semSegmentos()) LimpezaBoss::moverArena();
}

// comecar stays set throughout, so the dragon can already glide to the new target during the
// pause. Only disp, set last, lets the next attack begin.
rf::Routine BossDrag::Disparar() {
  if (animDrag) animDrag->setBool("Abrir", true);
  co_await rf::waitSeconds(1);
  if (animDrag) animDrag->setBool("Abrir", false);
  if (player) transy = alturaAtaque(player->transform().position().y);
  co_await rf::waitRealSeconds(seconds);
  disp = true;
}

rf::Routine BossDrag::DispararFogo() {
  // The breath uses the same "Abrir" flag as a normal attack; with comecar clear, a Shoot called
  // by that animation returns without taking a ball.
  comecar = false;
  startRoutine(BrilhoDourado());
  invuneravel = true;
  if (animDrag) animDrag->setBool("Abrir", true);
  if (animCam) animCam->setBool("Tremer", true);
  if (play) play->playOneShot(rugir);
  co_await rf::waitSeconds(1);
  if (fogo) fogo->setActive(true);
  co_await rf::waitSeconds(5);
  if (fogo) fogo->setActive(false);
  if (animDrag) animDrag->setBool("Abrir", false);
  if (animCam) animCam->setBool("Tremer", false);
  co_await rf::waitSeconds(1);
  // The target is chosen before the pause but not approached until comecar is set again below.
  if (player) transy = alturaAtaque(player->transform().position().y);
  co_await rf::waitRealSeconds(seconds);
  invuneravel = false;
  disp = true;
  comecar = true;
}

rf::Routine BossDrag::mudaCor() {
  pintar(kVermelho);
  co_await rf::waitSeconds(0.2);
  pintar(kBranco);
}

// One pass is five colours of 0.02 s, 0.1 s in all. invuneravel is read only at its end, so
// callers may set it just after starting the flash, and the colour returns to white within 0.1 s
// of its being cleared.
rf::Routine BossDrag::BrilhoDourado() {
  pintar(kAmarelo);
  co_await rf::waitSeconds(kPiscar);
  pintar(kCinza);
  co_await rf::waitSeconds(kPiscar);
  pintar(kVermelho);
  co_await rf::waitSeconds(kPiscar);
  pintar(kAzul);
  co_await rf::waitSeconds(kPiscar);
  pintar(kCinza);
  co_await rf::waitSeconds(kPiscar);
  if (invuneravel)
    startRoutine(BrilhoDourado());
  else
    pintar(kBranco);
}

rf::Routine BossDrag::Apagar() { return LimpezaBoss::apagar(-1); }

// ---------------------------------------------------------------- each frame

void BossDrag::onFrame() {
  if (rf::timeScale() == 0 || LimpezaBoss::flag(animPlayer.get(), "Dead") || !comecar) return;
  rf::Transform& t = transform();
  const rf::Vec3 p = t.position();
  float y = p.y;
  if (y > transy + kChegada || y < transy - kChegada) {
    const float rate = voando() ? speedNave : speed;
    // The share of the gap is capped at 1, so a slow frame lands on the target and does not
    // overshoot. At rate 3 a frame of 0.02 s closes 6 % of the gap; one of 0.5 s would give 1.5
    // and is cut to 1.
    y = y + (transy - y) * std::min(1.0f, rf::deltaTime() * rate);
    t.setPosition({p.x, y, 0});
  } else if (disp) {
    if (rf::Random::range(0, 8) == 1)
      startRoutine(DispararFogo());
    else
      startRoutine(Disparar());
    // Cleared until the started routine sets it after its waits, so onFrame does not start a
    // second attack on top of a running one.
    disp = false;
  }
}

// ---------------------------------------------------------------- shots

rf::GameObject* BossDrag::GetFogo() {
  // conte moves on before the pool is read: with three balls, 2 + 1 exceeds 2 and wraps to 0.
  conte = conte + 1 > SharedPools::kFogo - 1 ? 0 : conte + 1;
  return SharedPools::bulletFogo[conte].get();
}

void BossDrag::Shoot() {
  if (!comecar) return;
  rf::GameObject* bola = GetFogo();
  if (!bola) return;
  if (spawn) bola->transform().setPosition(spawn->transform().position());
  bola->setActive(true);
  if (voando()) {
    bola->setTag("DeadNave");
    bola->setLayer(0);
    return;
  }
  bola->setTag("Dead");
  // transy is the row the dragon is heading for, which may differ from its present height if it is
  // still moving.
  if (const int camada = camadaDaAltura(transy); camada >= 0) bola->setLayer(camada);
}

void BossDrag::AudioShoot() {
  if (comecar && play) play->playOneShot(rugirShoot);
}

// ---------------------------------------------------------------- damage

void BossDrag::onContactEnter(rf::Collider& other) {
  // Hit::take is not called while the dragon is invulnerable or defeated, so this contact does not
  // spend the shot.
  if (!invuneravel && !derrotado()) {
    if (const Hit::Result hit = Hit::take(other.gameObject(), kHits)) dano(hit.damage);
  }
  fase(lifeAcaba, false);
}

void BossDrag::DiminuirVida(float vida) {
  // A NaN must not reach dano: life would become NaN, the test lifeAcaba > 0 would fail, and the
  // dragon would be defeated at once.
  if (derrotado() || invuneravel || !std::isfinite(vida)) return;
  dano(vida);
  fase(lifeAcaba, true);
}

void BossDrag::dano(float d) {
  lifeAcaba = lifeAcaba - d;
  LifeBar::show(Barra.get(), lifeAcaba, Life, MaxBarra);
  startRoutine(mudaCor());
  if (lifeAcaba > 0) return;

  const bool noAr = voando();
  LimpezaBoss::derrota(noAr);
  derrotado_ = true;
  ++vencidos;
  if (anim) anim->setBool("Dead", true);
  // The last hit may take life below 0, so the bar is set to exactly 0 after the update above.
  LifeBar::setScale(Barra.get(), 0);
  LimpezaBoss::ganharXp(GanhoXp, ganhoXp.get(),
                        instXp ? instXp->transform().position() : transform().position());
  if (LimpezaBoss::semSegmentos()) SpawnCenario::requestPlacement();
}

void BossDrag::fase(float r, bool laser) {
  // caso lets each phase start once, however often this is called. With Life 2000 and speed 2, a
  // hit from 1600 to 1400 gives speed 3. With Life 1000, porcent50 is 500, not above the limit, so
  // the dragon stays in phase 1.
  if (r <= porcent75 && porcent50 > kMetadeDaVidaParaFases && caso == 1) {
    seconds = 1;
    caso = 2;
    speed = speed + speed * 0.5f;
    if (laser) {
      speedNave = speedNave + speedNave * 0.5f;
      rf::debugLog("um pouco forte");
    }
  }
  // Tested after the phase 2 block and not as its alternative, so one hit can pass both: speed 2
  // becomes 3, then 3.3 for a shot or 3.6 for the laser.
  if (r <= porcent50 && caso == 2) {
    seconds = 0;
    caso = 3;
    if (laser) {
      speed = speed + speed * 0.2f;
      speedNave = speedNave + speedNave * 0.2f;
      rf::debugLog("um pouco mais forte");
    } else {
      speed = speed + speed * 0.1f;
    }
  }
}

// ---------------------------------------------------------------- the end

void BossDrag::Destruir() {
  const bool vazio = LimpezaBoss::semSegmentos();
  // The camera rig is found by name and outlives the dragon. If the breath is still running, the
  // step that would end the shake is stopped on the next line.
  if (animCam) animCam->setBool("Tremer", false);
  stopAllRoutines();
  if (vazio) SpawnCenario::requestPlacement();
  if (pai)
    rf::destroy(*pai);
  else
    rf::destroy(gameObject());
}
