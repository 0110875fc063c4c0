/*
 * Flies the ship by setting its body's velocity during physics steps, and keeps its life.
 * ccomandos only stores a command; onPhysicsStep applies it once the opening climb has set
 * desButon. Damage comes in through tagged contacts or DiminuirVida, and both paths lower
 * lifeAcaba, redraw the bar and call destruir at zero or below. destruir refills the life and the
 * bar before it tells the runner.
 */
#include "run/NaveController.h"

#include <cmath>

#include "game/LifeBar.h"
#include "game/StoredKeys.h"
#include "platform/Collider.h"
#include "platform/Describe.h"
#include "platform/RunState.h"
#include "platform/SettingsStore.h"
#include "platform/World.h"
#include "run/HitRecord.h"
#include "run/PlayerController.h"

RF_COMPONENT(NaveController)

namespace {
constexpr float kClimbSpeed = 15;
constexpr float kClimbTop = 9;
constexpr float kLevelAtTop = 15.12f;
constexpr float kLevelAtBottom = 6.6f;
constexpr float kTilt = 5;
constexpr float kPitchMoving = 1.8f;
constexpr float kPitchHolding = 1;
constexpr float kHazardDamage = 500;
constexpr rf::Vec3 kLaserPlace{2.4f, -2.2f, 0};
constexpr double kLaserSeconds = 6;
}  // namespace

void NaveController::describe(rf::TypeBuilder<NaveController>& d) {
  d.field("speed", &NaveController::speed);
  d.field("Rgb", &NaveController::Rgb);
  d.field("barra", &NaveController::barra);
  d.field("sprite", &NaveController::sprite);
  d.field("audi", &NaveController::audi);
  d.field("ScriptPlayer", &NaveController::ScriptPlayer);
  d.field("text", &NaveController::text);
  d.field("laser", &NaveController::laser);
  d.op("ccomandos", &NaveController::ccomandos);
  d.op("DiminuirVida", &NaveController::DiminuirVida);
  d.op("Piscar", &NaveController::Piscar);
}

void NaveController::encherVida() {
  Life = lifeAcaba = rf::settings().getFloat(StoredKeys::vidaNave);
  // A total of 0, as the shop's reset stores, would mean a ship lost at its first hit, so the
  // fallback takes its place.
  if (lifeAcaba <= 0) Life = lifeAcaba = StoredKeys::vidaNaveFallback;
}

void NaveController::atualizarBarra() { LifeBar::show(barra.get(), lifeAcaba, Life, maxBarra); }

void NaveController::onCreate() {
  transformAtual = &transform();
  maxBarra = LifeBar::fullScale(barra.get());
  encherVida();
  desButon = false;
  Comandos = 0;
  invuneravel = false;
  piscada.poses({sprite.get()});
}

void NaveController::ccomandos(int comandos) { Comandos = comandos; }

void NaveController::onPhysicsStep() {
  if (rf::timeScale() == 0) return;
  if (text) text->setText(invuneravel ? "True" : "False");
  const float altura = transformAtual->position().y;
  rf::Body* corpo = Rgb.get();
  if (!desButon) {
    if (altura < kClimbTop) {
      if (corpo) corpo->setVelocity({corpo->velocity().x, kClimbSpeed});
    } else {
      // The command block below runs in this same step, so steering starts without a step's delay.
      desButon = true;
    }
  }
  if (desButon && altura >= kLevelAtTop) angulo = 0;
  if (desButon && altura <= kLevelAtBottom) angulo = 0;
  if (desButon && corpo) {
    const float vx = corpo->velocity().x;
    switch (Comandos) {
      case 2:
        corpo->setVelocity({vx, speed});
        angulo = kTilt;
        if (audi) audi->setPitch(kPitchMoving);
        break;
      case 1:
        corpo->setVelocity({vx, -speed});
        if (audi) audi->setPitch(kPitchMoving);
        angulo = -kTilt;
        break;
      case 0:
        corpo->setVelocity({vx, 0});
        if (audi) audi->setPitch(kPitchHolding);
        angulo = 0;
        break;
      default:
        break;
    }
  }
  if (corpo) corpo->setRotation(angulo);
}

void NaveController::onContactEnter(rf::Collider& other) {
  rf::GameObject& o = other.gameObject();
  const std::string& tag = o.tag();
  if (tag == "Coins") {
    rf::destroy(o);
    PlayerController::coins = PlayerController::coins + 1;
  } else if (tag == "DeadNave" || tag == "Missil") {
    // Leaves before the note, so a hit during invulnerability neither costs life nor changes the
    // record.
    if (invuneravel) return;
    HitRecord::note(o, true, transform().position().x);
    lifeAcaba = lifeAcaba - kHazardDamage;
    atualizarBarra();
    // With 1500 life the hits leave 1000, 500 and 0; the third goes to destruir without a blink.
    if (lifeAcaba > 0) {
      startRoutine(Piscar());
    } else {
      destruir();
    }
  } else if (tag == "PoderLaser") {
    darLaser(o);
  }
}

void NaveController::darLaser(rf::GameObject& poder) {
  rf::GameObject* modelo = laser.get();
  // Without a model the pickup stays in the scene, as it is destroyed only after the copy is made.
  if (!modelo) return;
  rf::GameObject& copia = rf::instantiate(*modelo, modelo->transform().position(), 0, gameObject().parent());
  copia.transform().setLocalPosition(kLaserPlace);
  rf::destroy(poder);
  rf::destroy(copia, kLaserSeconds);
  ++lasers;
}

void NaveController::DiminuirVida(float vida) {
  // A NaN would stay in lifeAcaba through later subtractions, and the test against 0 below would
  // then fail however much damage followed.
  if (invuneravel || !std::isfinite(vida)) return;
  // Must come before destruir, whose stopAllRoutines also ends this blink on a fatal hit.
  startRoutine(Piscar());
  lifeAcaba = lifeAcaba - vida;
  atualizarBarra();
  if (lifeAcaba <= 0) destruir();
}

void NaveController::destruir() {
  // A stopped blink runs no further, so the flag and the sprite are put back here by hand.
  stopAllRoutines();
  invuneravel = false;
  piscada.mostrar(true);
  acabouNave = true;
  ++perdas;
  LifeBar::setScale(barra.get(), maxBarra);
  encherVida();
  if (PlayerController* p = ScriptPlayer.get()) p->acabouNave();
}

rf::Routine NaveController::Piscar() { return piscada.piscar(invuneravel); }
