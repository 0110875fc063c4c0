#include "level/SpawnCenario.h"

#include <algorithm>
#include <string>

#include "game/RunValues.h"
#include "level/AreaEdge.h"
#include "platform/Collider.h"
#include "platform/Describe.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/RunState.h"
#include "platform/World.h"

RF_COMPONENT(SpawnCenario)

namespace {
// The arena is moved in this far ahead of the reference point.
constexpr float kArenaAhead = 33.0f;
constexpr double kReshuffleSeconds = 120.0;
}  // namespace

void SpawnCenario::describe(rf::TypeBuilder<SpawnCenario>& d) {
  d.field("anim", &SpawnCenario::anim);
  d.field("Cenario", &SpawnCenario::Cenario);
  d.field("CenarioNave", &SpawnCenario::CenarioNave);
  d.field("aa", &SpawnCenario::aa);
  d.field("text", &SpawnCenario::text);
  d.field("Arena", &SpawnCenario::Arena);
  d.field("Fade", &SpawnCenario::Fade);
  d.field("abertura", &SpawnCenario::abertura);
  d.field("aberturaNave", &SpawnCenario::aberturaNave);
  d.op("colocaObjeto", &SpawnCenario::colocaObjeto);
}

void SpawnCenario::onCreate() {
  chaveBoss = false;
  BossActive = false;

  // A negative count is a set-up error; it is read as an empty queue rather
  // than as an array size.
  const int ground = std::max(0, Cenario);
  const int flying = std::max(0, CenarioNave);
  chave.assign(ground, 0);
  chaveNave.assign(flying, 0);
  escolhido = preencherFila(escolhido, ground);
  escolhidoNave = preencherFila(escolhidoNave, flying);

  checkOpening(abertura, ground, "abertura");
  checkOpening(aberturaNave, flying, "aberturaNave");

  rf::World& w = rf::world();
  // Templates are switched off so that every copy starts inactive and comes
  // alive only once it stands at its place.
  for (int i = 0; i < ground; ++i) {
    rf::GameObject* t = w.loadTemplate("Cenario " + std::to_string(i + 1));
    if (!t) return;
    escolhido.cenario[i] = t;
    t->setActive(false);
    chave[i] = aleat(ground);
    escolhido.diferenca[i] = t->transform().localPosition().x;
  }

  numerosJaSorteados.clear();
  for (int i = 0; i < flying; ++i) {
    rf::GameObject* t = w.loadTemplate("CenarioNave " + std::to_string(i + 1));
    if (!t) return;
    escolhidoNave.cenario[i] = t;
    t->setActive(false);
    escolhidoNave.diferenca[i] = t->transform().localPosition().x;
    chaveNave[i] = aleat(flying);
  }

  startRoutine(MudarChave());
}

int SpawnCenario::aleat(int valorMax) {
  // Without this check a full list would make the draw below loop forever.
  int left = 0;
  for (int v = 0; v < valorMax; ++v)
    if (std::find(numerosJaSorteados.begin(), numerosJaSorteados.end(), v) == numerosJaSorteados.end())
      ++left;
  if (left == 0) return -1;

  int r;
  do {
    r = rf::Random::range(0, valorMax);
  } while (std::find(numerosJaSorteados.begin(), numerosJaSorteados.end(), r) != numerosJaSorteados.end());
  numerosJaSorteados.push_back(r);
  return r;
}

Fila SpawnCenario::preencherFila(const Fila&, int quantc) {
  Fila f;
  f.cenario.resize(std::max(0, quantc));
  f.diferenca.resize(std::max(0, quantc));
  return f;
}

rf::GameObject* SpawnCenario::poolCenario(int k, const Fila& cenario) {
  if (k < 0 || k >= static_cast<int>(cenario.cenario.size())) return nullptr;
  rf::GameObject* t = cenario.cenario[k].get();
  if (!t) return nullptr;
  return &rf::instantiate(*t);
}

void SpawnCenario::checkOpening(std::vector<int>& opening, int count, const char* field) {
  std::vector<int> kept;
  for (size_t i = 0; i < opening.size(); ++i) {
    if (opening[i] >= 1 && opening[i] <= count) {
      kept.push_back(opening[i]);
      continue;
    }
    rf::debugLog(gameObject().path() + ": SpawnCenario." + field + "[" + std::to_string(i) +
                 "]: " + std::to_string(opening[i]) + " is out of range (1 to " + std::to_string(count) +
                 "); left out");
  }
  opening = std::move(kept);
}

bool SpawnCenario::placeNext(const std::vector<int>& opening, int& openingCounter,
                             const std::vector<int>& order, int& counter, const Fila& fila, int count) {
  const bool inOpening = openingCounter >= 0 && openingCounter < static_cast<int>(opening.size());
  if (!inOpening && (counter < 0 || counter >= static_cast<int>(order.size()))) return false;
  // Without a reference point there is nowhere to put the copy; checked
  // first so that no inactive copy is left behind.
  if (!aa) return false;
  const int k = inOpening ? opening[openingCounter] - 1 : order[counter];
  rf::GameObject* copy = poolCenario(k, fila);
  if (!copy) return false;
  if (inOpening)
    ++openingCounter;
  else
    counter = counter + 1 < count ? counter + 1 : 0;
  const rf::Vec3 at = copy->transform().position();
  vec = {at.x + aa->transform().position().x, at.y, at.z};
  copy->transform().setPosition(vec);
  // Its activation handlers (random groups, spawners) run here, at its final place.
  copy->setActive(true);
  if (!text) return false;
  text->setText(copy->name());
  return true;
}

void SpawnCenario::requestPlacement() {
  if (rf::GameObject* o = rf::findObject("SpawnCenario"))
    if (auto* streamer = o->getComponent<SpawnCenario>()) streamer->colocaObjeto();
}

void SpawnCenario::colocaObjeto() {
  if (!(run::PlayerController::SpeedGlobal > 0)) return;

  if (!BossActive) {
    if (!Arena) return;
    if (Arena->activeSelf()) {
      Arena->setActive(false);
      if (!Fade) return;
      Fade->setActive(true);
    }
    if (!anim) return;
    if (!anim->getBool("Fumaca") &&
        !placeNext(abertura, contadorAbertura, chave, contador, escolhido, Cenario))
      return;
  } else if (chaveBoss) {
    if (!anim) return;
    if (!anim->getBool("Fumaca")) {
      if (!aa || !Arena) return;
      const rf::Vec3 at = Arena->transform().position();
      vec = {aa->transform().position().x + kArenaAhead, at.y, at.z};
      Arena->transform().setPosition(vec);
      // Off and on again: the arena's parts are put back by their
      // deactivation handlers (CorreçãoTileBoss).
      Arena->setActive(false);
      Arena->setActive(true);
      chaveBoss = false;
    }
  }

  // Flying segments come during a boss fight too.
  if (!anim) return;
  if (anim->getBool("Fumaca"))
    placeNext(aberturaNave, contadorAberturaNave, chaveNave, contadorNave, escolhidoNave, CenarioNave);
}

void SpawnCenario::drawOrder(std::vector<int>& order, int count) {
  numerosJaSorteados.clear();
  for (size_t i = 0; i < order.size(); ++i) order[i] = aleat(count);
}

rf::Routine SpawnCenario::MudarChave() {
  co_await rf::waitSeconds(kReshuffleSeconds);
  // The counters stay: the chain goes on at the same position in the new orders.
  drawOrder(chave, std::max(0, Cenario));
  drawOrder(chaveNave, std::max(0, CenarioNave));
  startRoutine(MudarChave());
}

void SpawnCenario::onContactLeave(rf::Collider& other) {
  rf::GameObject& o = other.gameObject();
  const std::string& tag = o.tag();
  if (tag == "Fim") {
    // A segment that is switched off or destroyed inside the area (boarding,
    // the revive and the bosses clear the level that way) ends its contact
    // too, but it has not passed: whoever removed it places what comes next.
    // Answering it would stack extra segments on the one just placed.
    if (!o.activeInHierarchy() || o.isDestroying()) return;
    // Only a segment passed on the left counts, and only once: the tilt of
    // the ship makes an end marker near an edge leave more than once.
    const rf::Collider* area = getComponent<rf::Collider>();
    if (!area || !AreaEdge::leftBehind(*area, other) || passed_.get() == &o) return;
    passed_.reset(&o);
    colocaObjeto();
  } else if (tag == "Bullet" || tag == "SuperBullet" || tag == "BulletNave") {
    o.setActive(false);
  }
}
