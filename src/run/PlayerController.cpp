/*
 * Moves the runner, switches it between running and flight, and keeps its life, coins and blink.
 * The physics step copies the shared speed to the body, while the frame step reads the animation
 * flag "Fumaca" and either holds the flight band or restores running gravity. Contacts start a
 * flight, count coins, heal or hurt. A death passes through verificarMorte, which sets "Dead"; the
 * next physics step reads that flag and stops the run. The ship's steering state lives in static
 * fields of NaveController, which are reset here and read here.
 */
#include "run/PlayerController.h"

#include <cstdio>
#include <string>
#include <vector>

#include "game/LifeBar.h"
#include "game/StoredKeys.h"
#include "game/TextoNumero.h"
#include "level/SpawnCenario.h"
#include "platform/Collider.h"
#include "platform/Describe.h"
#include "platform/Physics.h"
#include "platform/World.h"
#include "run/Audio.h"
#include "run/HitRecord.h"
#include "run/NaveController.h"

RF_COMPONENT(PlayerController)

rf::Ref<rf::Sprite> PlayerController::sprite;

namespace {

constexpr int kRunner = 8;
constexpr int kLowestRow = 9;
constexpr int kRows[] = {9, 10, 11, 14};

constexpr float kJumpForce = 740;
constexpr float kPushDownForce = -1100;
constexpr float kRunningGravity = 5;
constexpr float kHazardDamage = 500;
constexpr float kPopupAhead = 3;
constexpr double kPopupSeconds = 2;
constexpr int kFlying = 13;
constexpr float kBandBottom = 6.5f;
constexpr float kBandTop = 15.14f;
constexpr double kLandingWait = 1;

}  // namespace

void PlayerController::describe(rf::TypeBuilder<PlayerController>& d) {
  d.field("Anim", &PlayerController::Anim);
  d.field("text", &PlayerController::text);
  d.field("soundJump", &PlayerController::soundJump);
  d.field("barra", &PlayerController::barra);
  d.field("Vida", &PlayerController::Vida);
  d.field("coin", &PlayerController::coin);
  d.field("vida", &PlayerController::vida);
  d.field("fumaca", &PlayerController::fumaca);
  d.field("trans", &PlayerController::trans);
  d.op("Inicio", &PlayerController::Inicio);
  d.op("Jump", &PlayerController::Jump);
  d.op("Slide", &PlayerController::Slide);
  d.op("Nave", &PlayerController::Nave);
  d.op("DiminuirVida", &PlayerController::DiminuirVida);
  d.op("Piscar", &PlayerController::Piscar);
  d.op("acabouNave", &PlayerController::acabouNave);
  d.op("Des", &PlayerController::Des);
}

// Tests each pair first, so only rows that are switched off are written. Row 14 depends on this
// call, because onCreate leaves it alone.
void PlayerController::religarFileiras() {
  for (int row : kRows)
    if (!rf::layerCollides(kRunner, row)) rf::setLayerCollision(kRunner, row, true);
}

// Gives null when the child or its sprite is missing; Piscada::poses leaves null entries out, so
// onCreate passes the result on unchecked.
rf::Sprite* PlayerController::pose(const char* child) const {
  rf::GameObject* o = gameObject().findChild(child);
  return o ? o->getComponent<rf::Sprite>() : nullptr;
}

// Without an animator every flag reads as false, so the physics step then never takes the runner
// for dead.
bool PlayerController::flag(const char* name) const { return Anim && Anim->getBool(name); }

void PlayerController::tocar(const rf::ClipName& clip) {
  if (rf::SoundSource* s = Audio::play.get()) s->playOneShot(clip);
}

void PlayerController::mostrarMoedas() {
  if (text) text->setText("x" + std::to_string(coins));
}

void PlayerController::atualizarBarra() { LifeBar::show(barra.get(), lifeAcaba, Life, maxBarra); }

// ---------------------------------------------------------------- creation

void PlayerController::onCreate() {
  // curar reads this value with no fallback of its own, so it has to be stored before the first
  // heart.
  StoredKeys::storeFallbackIfMissing(StoredKeys::ganhoVida, StoredKeys::ganhoVidaFallback);
  PlayerRgb = getComponent<rf::Body>();
  isGround = true;
  layer = kLowestRow;
  inicio = true;
  rf::settings().setFloat(StoredKeys::SpeedGlobal, 0);
  SpeedGlobal = 0;
  coins = 0;
  // Row 14 is left as the last run left it: a jump or a spring opens it again.
  rf::setLayerCollision(kRunner, 9, true);
  rf::setLayerCollision(kRunner, 10, true);
  rf::setLayerCollision(kRunner, 11, true);
  NaveController::acabouNave = false;
  if (Anim) Anim->setBool("Fumaca", false);
  NaveController::desButon = false;
  StoredKeys::storeFallbackIfMissing(StoredKeys::forca, StoredKeys::forcaFallback);
  StoredKeys::storeFallbackIfMissing(StoredKeys::forcaSuper, StoredKeys::forcaSuperFallback);
  // Read before the bar is first redrawn, since this scale stands for full life from then on.
  maxBarra = LifeBar::fullScale(barra.get());
  // The fallback life is used for this run only; nothing is stored.
  lifeAcaba = rf::settings().getFloat(StoredKeys::vidaPlayer);
  Life = lifeAcaba;
  // Current and maximum life start equal, so a stored 800 gives 800 of 800, and a stored 0 gives
  // the fallback for both.
  if (lifeAcaba <= 0) lifeAcaba = Life = StoredKeys::vidaPlayerFallback;
  sprite = getComponent<rf::Sprite>();
  // Needs `sprite` to be set already, because the list is built from it here.
  piscada.poses({sprite.get(), pose("Salto"), pose("Morto")});
  invuneravel = false;
  mostrarMoedas();
}

// ---------------------------------------------------------------- the run

void PlayerController::onPhysicsStep() {
  if (!PlayerRgb) return;
  rf::Vec2 v = PlayerRgb->velocity();
  if (v.y != 0) isGround = false;
  // Only the horizontal part is replaced; handing v.y back keeps a jump or a fall going.
  if (SpeedGlobal != v.x) PlayerRgb->setVelocity({SpeedGlobal, v.y});
  // After the velocity: the step in which death comes still runs at speed.
  if (flag("Dead")) SpeedGlobal = 0;
}

void PlayerController::onFrame() {
  if (invuneravel && c) {
    startRoutine(Piscar());
    // Cleared at once, so one request starts one blink instead of a new one each frame.
    c = false;
  }
  if (!Anim || !PlayerRgb) return;
  const bool voando = Anim->getBool("Fumaca");
  // At time scale 0 the jump pose, the steering flag and the tilt stay as they were, but the
  // gravity and command resets below still run.
  if (!voando && rf::timeScale() != 0) {
    Anim->setBool("Jump", !isGround);
    // Kept clear outside a flight, so the next one begins with its climb, during which Nave does
    // not clamp the height.
    NaveController::desButon = false;
    PlayerRgb->setRotation(0);
  }
  if (voando) {
    Nave();
  } else {
    PlayerRgb->setGravityScale(kRunningGravity);
    NaveController::Comandos = 0;
  }
}

void PlayerController::Inicio() {
  inicio = false;
  // Before the placement: the streamer places nothing while the speed is 0.
  SpeedGlobal = kStartSpeed;
  SpawnCenario::requestPlacement();
}

void PlayerController::Jump() {
  if (!Anim || !PlayerRgb) return;
  if (Anim->getBool("Dead") || rf::timeScale() != 1 || !isGround || inicio) return;
  PlayerRgb->addForce({0, kJumpForce});
  // A row dropped through earlier may still be switched off; without this the jump could not land
  // on it.
  religarFileiras();
  tocar(soundJump);
}

void PlayerController::Slide() {
  if (!Anim || !PlayerRgb) return;
  if (Anim->getBool("Dead") || rf::timeScale() != 1) return;
  if (!isGround) PlayerRgb->addForce({0, kPushDownForce});
  if (isGround && layer != kLowestRow) {
    rf::setLayerCollision(layer, kRunner, false);
    // Remembering the row here also keeps the last line of this method from closing it again in
    // the same call. Dropping from row 11 sets layer2 to 11, so layer equals layer2 and row 11
    // stays open; a later call on row 9 finds 9 and 11 different and switches row 11 back on.
    layer2 = layer;
    tocar(soundJump);
  }
  if (isGround && layer != layer2) rf::setLayerCollision(kRunner, layer2, true);
}

// ---------------------------------------------------------------- flight

void PlayerController::destruirFins() {
  static std::vector<rf::GameObject*> fins;
  // The list is reused between calls, so old pointers must go before it is filled again.
  fins.clear();
  rf::world().findObjectsWithTag("Fim", fins);
  for (rf::GameObject* f : fins) rf::destroy(*f);
}

void PlayerController::cameraNave(bool voando) {
  rf::GameObject* rig = rf::findObject("Movimentar");
  if (auto* a = rig ? rig->getComponent<rf::Animator>() : nullptr) a->setBool("CameraNave", voando);
}

void PlayerController::iniciarVoo(rf::GameObject& ativador) {
  Anim->setBool("Fumaca", true);
  ativador.setActive(false);
  NaveController::acabouNave = false;
  invuneravel = false;
  ++NaveController::voos;
  // Stays at 0 for the whole flight, because onFrame sets the running gravity only while "Fumaca"
  // is clear.
  if (PlayerRgb) PlayerRgb->setGravityScale(0);
  cameraNave(true);
  destruirFins();
  // After "Fumaca": the streamer places a flying segment.
  SpawnCenario::requestPlacement();
}

void PlayerController::Nave() {
  gameObject().setLayer(kFlying);
  // During the climb the runner may still be below 6.5; clamping then would snap it up to the band
  // instead of letting it rise. Afterwards a height of 15.3 becomes 15.14.
  if (!NaveController::desButon) return;
  rf::Transform& t = transform();
  rf::Vec3 p = t.position();
  if (p.y <= kBandBottom) t.setPosition({p.x, kBandBottom, p.z});
  if (p.y >= kBandTop) t.setPosition({p.x, kBandTop, p.z});
}

void PlayerController::acabouNave() {
  if (!Anim || !PlayerRgb) return;
  // Cleared before Des starts, so the segment asked for there is a running one. It also lets the
  // next onFrame bring back the gravity, which is not set here.
  Anim->setBool("Fumaca", false);
  startRoutine(Des());
  gameObject().setLayer(kRunner);
  if (run::SpawnCenario::BossActive) run::SpawnCenario::chaveBoss = true;
  PlayerRgb->setVelocity({0, 0});
  PlayerRgb->setRotation(0);
  transform().setRotation(0);
  Anim->setBool("Shoot", false);
  cameraNave(false);
  if (rf::GameObject* laser = rf::findObject("Laser")) rf::destroy(*laser);
}

rf::Routine PlayerController::Des() {
  if (fumaca) fumaca->setActive(true);
  if (trans) trans->setActive(true);
  destruirFins();
  co_await rf::waitSeconds(kLandingWait);
  // Every "Fim" was destroyed before the wait, so one found now belongs to a newer segment, and a
  // second request would be one too many.
  if (!rf::world().findObjectWithTag("Fim")) SpawnCenario::requestPlacement();
  if (fumaca) fumaca->setActive(false);
  if (trans) trans->setActive(false);
}

// ---------------------------------------------------------------- contacts and life

void PlayerController::onContactEnter(rf::Collider& other) {
  rf::GameObject& o = other.gameObject();
  // There is no return after this, so the same contact is still checked by tag below.
  if (o.name() == "ativaNave" && !flag("Dead")) iniciarVoo(o);

  const std::string& tag = o.tag();
  if (tag == "Coins") {
    o.setActive(false);
    coins = coins + 1;
    mostrarMoedas();
    tocar(coin);
  } else if (tag == "Dead") {
    HitRecord::note(o, false, transform().position().x);
    DiminuirVida(kHazardDamage);
    atualizarBarra();
  } else if (tag == "Espinhos") {
    // Spikes kill through the blink too.
    HitRecord::note(o, false, transform().position().x);
    lifeAcaba = 0;
    verificarMorte();
    atualizarBarra();
  } else if (tag == "Hearth") {
    curar(o);
  }
}

void PlayerController::curar(rf::GameObject& coracao) {
  const float ganho = rf::settings().getFloat(StoredKeys::ganhoVida);
  lifeAcaba = lifeAcaba + ganho;
  coracao.setActive(false);
  tocar(Vida);
  // With a maximum of 1000, a life of 800 and a gain of 300, the sum 1100 is cut to 1000. The
  // popup still shows "+300", the stored gain and not the part used.
  if (lifeAcaba >= Life) lifeAcaba = Life;
  if (rf::GameObject* modelo = vida.get()) {
    rf::Vec3 p = transform().position();
    rf::GameObject& popup = rf::instantiate(*modelo, {p.x + kPopupAhead, p.y, p.z}, 0);
    if (auto* label = popup.getComponentInChildren<rf::Text>()) {
      char buf[40];
      label->setText(TextoNumero::geral(buf, sizeof buf, "+", ganho));
    }
    // Destroyed whether or not it carries a label, so a faulty template leaves nothing behind.
    rf::destroy(popup, kPopupSeconds);
  }
  atualizarBarra();
}

// With 1000 life, a hit of 500 leaves 500 and starts the blink; another 500 after the blink leaves
// 0 and leads to death. During the blink the life is untouched.
void PlayerController::DiminuirVida(float dano) {
  if (!invuneravel) {
    lifeAcaba = lifeAcaba - dano;
    if (lifeAcaba > 0) {
      startRoutine(Piscar());
    } else {
      lifeAcaba = 0;
      // A stopped blink never reaches its own end, so the poses must be shown and invuneravel
      // cleared by hand.
      stopAllRoutines();
      piscada.mostrar(true);
      invuneravel = false;
    }
  }
  verificarMorte();
  atualizarBarra();
}

void PlayerController::verificarMorte() {
  // Spikes arrive here without passing DiminuirVida, so this method ends the routines itself;
  // doing it twice after a deadly hit changes nothing.
  if (lifeAcaba > 0) return;
  lifeAcaba = 0;
  if (Anim) Anim->setBool("Dead", true);
  // The blink and the landing routine end with the run.
  stopAllRoutines();
  piscada.mostrar(true);
  invuneravel = false;
}

// The routine writes straight into both flags, which is how DiminuirVida and onFrame learn of the
// blink's state.
rf::Routine PlayerController::Piscar() { return piscada.piscar(invuneravel, &c); }
