/*
 * Counts time in onFrame and uses it for both halves of a wave: avisar picks the heights and shows
 * the markers, and a later frame launches missiles at those same heights. The array aleatorio and
 * the count conta carry the wave from one to the other, while chave keeps a wave from being
 * announced twice. onActivate sets up the counters and markers, and the clock does not run until
 * temporizador has set atirar.
 */
#include "enemies/SpawnMissil.h"

#include "game/RunValues.h"
#include "level/Movimentar.h"
#include "platform/Describe.h"
#include "platform/Random.h"
#include "platform/World.h"
#include "weapons/SharedPools.h"

RF_COMPONENT(SpawnMissil)

namespace {
constexpr float kArmDelay = 2;
constexpr float kWarningAhead = 1;
constexpr float kMarkerTime = 1;
constexpr float kLaunchAhead = 3;
constexpr float kDoneDelay = 2;
constexpr float kLow = 6.5f, kHigh = 15;
constexpr float kApart = 2.5f;
constexpr float kTop = 14.58f;
constexpr float kMiddle[3] = {10.32f, 12.18f, 8.29f};
constexpr int kMaxWave = 3;
}  // namespace

void SpawnMissil::describe(rf::TypeBuilder<SpawnMissil>& d) {
  d.field("Aviso", &SpawnMissil::Aviso);
  d.field("NumeroMissil", &SpawnMissil::NumeroMissil);
  d.field("tempoSpawn", &SpawnMissil::tempoSpawn);
}

void SpawnMissil::seguidor(bool ligado) {
  for (rf::GameObject* o = &gameObject(); o; o = o->parent()) {
    // The search starts at this object and stops at the first follower found, so one further up is
    // left alone.
    if (auto* m = o->getComponent<Movimentar>()) {
      m->setEnabled(ligado);
      return;
    }
  }
}

void SpawnMissil::onActivate() {
  contador = 0;
  chave = true;
  cont = 1;
  soltou_ = false;
  aleatorio.reserve(kMaxWave);
  seguidor(true);
  if (rf::GameObject* modelo = Aviso.get()) {
    for (auto& a : avisList) {
      rf::GameObject& copia = rf::instantiate(*modelo);
      copia.setActive(false);
      copia.setParent(gameObject().parent(), true);
      a = &copia;
    }
  }
  startRoutine(temporizador(kArmDelay));
}

rf::Routine SpawnMissil::temporizador(float tempo) {
  co_await rf::waitSeconds(tempo);
  atirar = true;
}

rf::Routine SpawnMissil::Desactive(rf::Ref<rf::GameObject> aviso, float temp) {
  co_await rf::waitSeconds(temp);
  // Looked up after the wait, as the marker may be gone by then.
  if (rf::GameObject* a = aviso.get()) a->setActive(false);
}

rf::GameObject* SpawnMissil::GetAviso() {
  conteAviso = conteAviso + 1 > kAvisos - 1 ? 0 : conteAviso + 1;
  return avisList[conteAviso].get();
}

void SpawnMissil::avisar() {
  conta = rf::Random::range(2, 4);
  aleatorio.assign(conta, 0.0f);
  const rf::Vec3 aqui = transform().position();
  for (int i = 0; i < conta; ++i) {
    aleatorio[i] = rf::Random::range(kLow, kHigh);
    if (conta == 2) {
      // On the first pass aleatorio[1] is still 0, at least 6.5 below aleatorio[0], so the loop is
      // skipped; on the second it redraws aleatorio[1]. Heights 8 and 10 differ by 2 and are
      // redrawn, 8 and 11 differ by 3 and stand.
      while (aleatorio[1] - aleatorio[0] >= -kApart && aleatorio[1] - aleatorio[0] <= kApart)
        aleatorio[i] = rf::Random::range(kLow, kHigh);
    }
    if (conta == 3) {
      const int r = rf::Random::range(1, 4);
      aleatorio[1] = kTop;
      // Drawn anew on each pass, but the third marker is placed after the last draw, so it matches
      // the missile's height.
      aleatorio[2] = kMiddle[r - 1];
      aleatorio[0] = kLow;
    }
    if (rf::GameObject* aviso = GetAviso()) {
      aviso->transform().setPosition({aqui.x, aleatorio[i], aqui.z});
      aviso->setActive(true);
      startRoutine(Desactive(rf::Ref<rf::GameObject>(aviso), kMarkerTime));
    }
    chave = false;
  }
}

void SpawnMissil::onFrame() {
  if (!atirar) return;
  contador += rf::deltaTime();

  if (contador >= tempoSpawn && cont <= NumeroMissil && !run::NaveController::acabouNave) {
    const rf::Vec3 aqui = transform().position();
    for (int i = 0; i < conta; ++i) {
      if (rf::GameObject* m = SharedPools::poolMissil()) {
        m->transform().setPosition({aqui.x + kLaunchAhead, aleatorio[i], aqui.z});
        m->setActive(true);
      }
    }
    if (conta > 0) {
      contador = 0;
      chave = true;
    }
    cont = cont + 1;
  }

  // With tempoSpawn 3 the time test holds from contador 2, one second before the launch.
  if (tempoSpawn - contador <= kWarningAhead && chave && cont <= NumeroMissil &&
      !run::NaveController::acabouNave)
    avisar();

  if ((cont > NumeroMissil && contador >= kDoneDelay) || run::NaveController::acabouNave) {
    seguidor(false);
    if (!soltou_) rf::world().reclaimMemory();
    soltou_ = true;
  }
}
