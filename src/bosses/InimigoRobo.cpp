/*
 * Drives the robot boss with one endless timer and a move made each frame. trocarPos picks a
 * target height from the character every tempoDisparo seconds and sets disp; onFrame glides to
 * that height and, once there, spends disp on a shot, sometimes raising the shield too. iniciar
 * holds all this back until the first target exists. Contacts and the laser both end in
 * DiminuirVida, which calls derrota once when life runs out.
 */
#include "bosses/InimigoRobo.h"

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
#include "platform/Random.h"
#include "platform/RunState.h"
#include "platform/World.h"
#include "weapons/Hit.h"
#include "weapons/SharedPools.h"

RF_COMPONENT(InimigoRobo)
RF_HAZARD_TRAITS(InimigoRobo, rf::kShootable)

namespace {

constexpr float kAlturaVoando = 12;
constexpr float kAcimaDaNave = 0.8f;
constexpr float kChegada = 0.1f;
constexpr float kInicio = 2;
constexpr double kArenaApos = 1.5;
constexpr double kPiscar = 0.2;
constexpr double kRemocao = 5;
// The draw gives 0 to 19 and only 1 raises the shield, a chance of 1 in 20.
constexpr int kSorteioEscudo = 20;
constexpr rf::Color kVermelho{1, 0, 0, 1};
constexpr rf::Color kBranco{1, 1, 1, 1};
// Every shot is spent on the robot, the super shot too.
constexpr Hit::Rule kHits{};

// The row bands of the character's height and the height the robot takes for each.
struct Faixa {
  float de, ate, alvo;
};
// A band includes de but not ate, so a height of 0.2 takes the third row and gives 1.2. Each alvo
// needs its printed form in kCamadas, or bullets of that row keep the layer of their last use.
constexpr Faixa kFaixas[] = {{-4, -1.5f, -2.7f}, {-1.5f, 0.2f, -0.7f}, {0.2f, 2.3f, 1.2f}, {2.3f, 5, 3.3f}};

// The bullet's layer by the target height as text: the row it travels on.
struct Camada {
  const char* altura;
  int layer;
};
constexpr Camada kCamadas[] = {{"-2.7", 0}, {"-0.7", 10}, {"1.2", 11}, {"3.3", 14}};

}  // namespace

void InimigoRobo::describe(rf::TypeBuilder<InimigoRobo>& d) {
  d.field("SetBullet", &InimigoRobo::SetBullet);
  d.field("transy", &InimigoRobo::transy);
  d.field("speed", &InimigoRobo::speed);
  d.field("speedNave", &InimigoRobo::speedNave);
  d.field("life", &InimigoRobo::life);
  d.field("ganhoXp", &InimigoRobo::ganhoXp);
  d.field("BarraVida", &InimigoRobo::BarraVida);
  d.field("instXp", &InimigoRobo::instXp);
  d.field("GanhoXp", &InimigoRobo::GanhoXp);
  d.field("SpriteParts", &InimigoRobo::SpriteParts);
  d.field("escudo", &InimigoRobo::escudo);
  d.field("Pai", &InimigoRobo::Pai);
  d.field("tempoDisparo", &InimigoRobo::tempoDisparo);
  d.op("shoot", &InimigoRobo::shoot);
  d.op("AtivarEscudo", &InimigoRobo::AtivarEscudo);
  d.op("DiminuirVida", &InimigoRobo::DiminuirVida);
}

bool InimigoRobo::voando() const { return LimpezaBoss::flag(animPlayer.get(), "Fumaca"); }

void InimigoRobo::onCreate() {
  LimpezaBoss::chegada();
  startRoutine(Apagar());
  lifeAcaba = life;
  MaxBarra = LifeBar::fullScale(BarraVida.get());
  anim = getComponent<rf::Animator>();
  rf::GameObject* player = rf::findObject("Player");
  animPlayer = player ? player->getComponent<rf::Animator>() : nullptr;
  // Needs animPlayer, found just above. In flight the robot starts at height 12 and, if its target
  // is lower, comes down to it once iniciar is set.
  if (voando()) {
    const rf::Vec3 p = transform().position();
    transform().setPosition({p.x, kAlturaVoando, 0});
  }
  playerPos = player;
  startRoutine(Iniciar(kInicio));
}

rf::Routine InimigoRobo::Apagar() { return LimpezaBoss::apagar(kArenaApos); }

rf::Routine InimigoRobo::Iniciar(float ini) {
  run::SpawnBulletController::travar = true;
  if (rf::GameObject* ready = rf::findObject("Ready?")) {
    ready->setActive(false);
    ready->setActive(true);
  }
  co_await rf::waitSeconds(ini);
  // trocarPos waits before its first target, so with a tempoDisparo of 1.5 the robot first moves
  // about 3.5 s after creation, while the guns are free after 2 s.
  startRoutine(trocarPos());
  run::SpawnBulletController::travar = false;
}

rf::Routine InimigoRobo::trocarPos() {
  // Runs until the robot's routines end. If the robot has not arrived by the next round, the
  // target is replaced and disp is simply set again, so missed shots do not pile up.
  for (;;) {
    co_await rf::waitSeconds(tempoDisparo);
    // Without the character the target stays where it was.
    if (playerPos) {
      const float y = playerPos->transform().position().y;
      if (voando()) {
        transy = y + kAcimaDaNave;
      } else {
        transy = y;
        for (const Faixa& f : kFaixas) {
          if (y >= f.de && y < f.ate) {
            transy = f.alvo;
            break;
          }
        }
      }
    }
    disp = true;
    iniciar = true;
  }
}

void InimigoRobo::onFrame() {
  if (!iniciar || (anim && anim->getBool("Dead"))) return;
  const rf::Vec3 p = transform().position();
  float y = p.y;
  if (y > transy + kChegada || y < transy - kChegada) {
    const float rate = voando() ? speedNave : speed;
    // Capped at 1 so that a long frame ends on the target and not beyond it.
    y = y + (transy - y) * std::fmin(1.0f, rf::deltaTime() * rate);
    transform().setPosition({p.x, y, 0});
  } else if (disp) {
    if (rf::Random::range(0, kSorteioEscudo) == 1) AtivarEscudo();
    // disp stays set when the pool has no bullet to give, so the shot is tried again on the next
    // frame.
    if (disparar()) disp = false;
  }
}

// The registered form of disparar; it drops the result and leaves disp alone, so the timed shot
// still comes.
void InimigoRobo::shoot() { disparar(); }

bool InimigoRobo::disparar() {
  // Returns true with no shot fired, so that onFrame clears disp and does not keep trying against
  // a dead character.
  if (LimpezaBoss::flag(animPlayer.get(), "Dead")) return true;
  rf::GameObject* bala = SharedPools::poolBulletInimigo();
  if (!bala) return false;
  if (SetBullet) bala->transform().setPosition(SetBullet->transform().position());
  if (voando()) {
    bala->setTag("DeadNave");
    bala->setLayer(0);
  } else {
    bala->setTag("Dead");
    char texto[32];
    // Compared as text because -2.7 and 1.2 have no exact binary form. A target outside the bands,
    // such as 6, matches nothing and the bullet keeps its layer.
    TextoNumero::geral(texto, sizeof texto, "", transy);
    for (const Camada& c : kCamadas) {
      if (std::strcmp(texto, c.altura) == 0) {
        bala->setLayer(c.layer);
        break;
      }
    }
  }
  // Switched on last, so the pooled bullet does not become active with the position or tag of its
  // previous use.
  bala->setActive(true);
  if (anim && anim->hasParameter("Atirar")) anim->setTrigger("Atirar");
  return true;
}

void InimigoRobo::AtivarEscudo() {
  if (escudo) escudo->setTrigger("Ativar");
}

void InimigoRobo::onContactEnter(rf::Collider& other) {
  rf::GameObject& o = other.gameObject();
  // Already spent on the shield in front (or elsewhere) in this same step.
  if (!o.activeInHierarchy() || (anim && anim->getBool("Dead")) || derrotado_) return;
  if (const Hit::Result hit = Hit::take(o, kHits)) DiminuirVida(hit.damage);
}

void InimigoRobo::DiminuirVida(float vida) {
  // A NaN would fail the test lifeAcaba > 0 and defeat the robot at once; a negative value would
  // give life back.
  if (derrotado_ || !std::isfinite(vida) || vida < 0) return;
  lifeAcaba = lifeAcaba - vida;
  LifeBar::show(BarraVida.get(), lifeAcaba, life, MaxBarra);
  startRoutine(mudaCor());
  if (lifeAcaba > 0) return;
  derrota();
}

void InimigoRobo::derrota() {
  // Set first, so any further damage returns at the top of DiminuirVida and the count and
  // experience are given once.
  derrotado_ = true;
  ++derrotados;
  LimpezaBoss::derrota(voando());
  if (anim) anim->setBool("Dead", true);
  LifeBar::setScale(BarraVida.get(), 0);
  // The experience alone; the text goes under instXp, where the robot shows it.
  LimpezaBoss::ganharXp(ganhoXp, nullptr, {});
  if (GanhoXp && instXp) {
    rf::GameObject& copia = rf::instantiate(*GanhoXp, instXp.get());
    if (auto* t = copia.getComponentInChildren<rf::Text>()) {
      char buf[48];
      t->setText(TextoNumero::geral(buf, sizeof buf, "+", ganhoXp));
    }
    rf::destroy(copia, LimpezaBoss::kTempoTextoXp);
  }
  // The whole robot stays for 5 s after its defeat; with "Dead" set, onFrame no longer moves it or
  // fires.
  if (Pai) rf::destroy(*Pai, kRemocao);
  if (LimpezaBoss::semSegmentos()) SpawnCenario::requestPlacement();
}

rf::Routine InimigoRobo::mudaCor() {
  for (auto& s : SpriteParts)
    if (s) s->setTint(kVermelho);
  co_await rf::waitSeconds(kPiscar);
  for (auto& s : SpriteParts)
    if (s) s->setTint(kBranco);
}
