/*
 * Drives a beam that runs to the right from its origin, ends at the first target hit and hurts it.
 * actvieLaser sets the shared flag laserOn and books deactiveLaser after rayDuration. While the
 * flag is set, onFrame casts a ray and updates line, glow and effects; once it is clear, onFrame
 * removes the effects and draws the line back in. Growth, glow and retraction share one clock,
 * currentLerpTime.
 */
#include "ship/LaserBeam.h"

#include <algorithm>
#include <cmath>

#include "bosses/BossDrag.h"
#include "enemies/Monster.h"
#include "platform/Collider.h"
#include "platform/Describe.h"
#include "platform/RunState.h"
#include "platform/World.h"

RF_COMPONENT(LaserBeam)

namespace {
constexpr float kReach = 13.1f;
constexpr float kGlowPerUnit = 4.35f;
constexpr float kGrowth = 3;
constexpr float kRetracted = 0.3f;
constexpr int kBeamOrder = 5;
constexpr float kMonsterBonus = 200;

rf::Vec3 em3(rf::Vec2 p) { return {p.x, p.y, 0}; }
rf::Vec2 em2(rf::Vec3 p) { return {p.x, p.y}; }

void escalaVertical(rf::GameObject& o, float y) {
  rf::Vec3 s = o.transform().localScale();
  s.y = y;
  o.transform().setLocalScale(s);
}
}  // namespace

void LaserBeam::describe(rf::TypeBuilder<LaserBeam>& d) {
  d.field("rayBeginPos", &LaserBeam::rayBeginPos);
  d.field("enemyHitLayer", &LaserBeam::enemyHitLayer);
  d.field("maxLaserSize", &LaserBeam::maxLaserSize);
  d.field("laserGlowMultiplier", &LaserBeam::laserGlowMultiplier);
  d.field("laserHitEmitter", &LaserBeam::laserHitEmitter);
  d.field("laserMeltEmitter", &LaserBeam::laserMeltEmitter);
  d.field("laserDamage", &LaserBeam::laserDamage);
  d.field("rayDuration", &LaserBeam::rayDuration);
  d.field("laserGlow", &LaserBeam::laserGlow);
  d.field("lerpTime", &LaserBeam::lerpTime);
  d.op("FireLaser", &LaserBeam::FireLaser);
  d.op("actvieLaser", &LaserBeam::actvieLaser);
  d.op("deactiveLaser", &LaserBeam::deactiveLaser);
}

void LaserBeam::onCreate() {
  if (laserGlow) laserGlow->setActive(false);
  lineRenderer = getComponent<rf::LineRenderer>();
  if (rf::LineRenderer* l = lineRenderer.get()) {
    l->setVisible(false);
    l->sortingOrder = kBeamOrder;
  }
  theAnimator = getComponent<rf::Animator>();
  FireLaser();
}

// Only sets the animation flag; the beam itself stays off until actvieLaser is called.
void LaserBeam::FireLaser() {
  if (theAnimator) theAnimator->setBool("startLaser", true);
}

void LaserBeam::actvieLaser() {
  laserOn = true;
  // laserOn is shared, so this private flag records that this beam set it; onDeactivate clears
  // laserOn only in that case.
  disparando_ = true;
  invoke("deactiveLaser", rayDuration);
}

void LaserBeam::deactiveLaser() {
  if (theAnimator) theAnimator->setBool("startLaser", false);
  laserOn = false;
  disparando_ = false;
}

void LaserBeam::onDeactivate() {
  if (disparando_) laserOn = false;
  disparando_ = false;
  // Drops the booked deactiveLaser, which could otherwise clear laserOn during a later beam.
  cancelInvoke();
  // The hit effect stands on its own in the scene: it goes with the beam.
  apagarEfeitos();
}

rf::Vec2 LaserBeam::origem() const {
  return rayBeginPos ? em2(rayBeginPos->transform().position()) : em2(transform().position());
}

// Advances the shared clock and gives its progress from 0 to 1: with a lerpTime of 0.5, a clock of
// 0.2 and a frame of 0.1 it returns 0.6. Each call moves the clock, so an extra call in a frame
// changes the timing. A lerpTime of 0 counts as finished.
float LaserBeam::_lerpLaser() {
  currentLerpTime = std::min(currentLerpTime + rf::deltaTime(), lerpTime);
  return lerpTime > 0 ? currentLerpTime / lerpTime : 1;
}

void LaserBeam::laserColGlow(const rf::RayHit& hit) {
  rf::GameObject* glow = laserGlow.get();
  if (!glow) return;
  if (!glow->activeSelf()) glow->setActive(true);
  // Set outright, without easing: a hit 4 units away gives a scale of 17.4.
  escalaVertical(*glow, hit.distance * kGlowPerUnit);
}

void LaserBeam::laserNotColGlow() {
  rf::GameObject* glow = laserGlow.get();
  if (!glow) return;
  if (!glow->activeSelf()) glow->setActive(true);
  const float t2 = _lerpLaser();
  const float atual = glow->transform().localScale().y;
  const float alvo = endPos.y + maxLaserSize * laserGlowMultiplier;
  // Covers the share t2 of the gap that is left: from 10 towards 20 at 0.5 gives 15.
  escalaVertical(*glow, atual + (alvo - atual) * t2);
}

void LaserBeam::turnOfLaser() {
  rf::LineRenderer* l = lineRenderer.get();
  if (!l) return;
  const rf::Vec3 p0 = l->position(0), p1 = l->position(1);
  const rf::Vec3 d = p1 - p0;
  length = std::sqrt(d.x * d.x + d.y * d.y);
  const float t = _lerpLaser();
  // Each step shortens the line by the share t, so a length of 2 at 0.5 becomes 1. At 0.3 or less
  // it counts as retracted, and the clock returns to 0 for the next beam's growth.
  if (length > kRetracted) {
    l->setPosition(1, p1 + (p0 - p1) * t);
  } else {
    l->setVisible(false);
    currentLerpTime = 0;
  }
}

void LaserBeam::apagarEfeitos() {
  if (rf::GameObject* h = hitParticle.get()) rf::destroy(*h);
  // Emptied because onFrame creates an effect only when its reference is empty.
  hitParticle = nullptr;
  if (rf::GameObject* m = meltParticle.get()) rf::destroy(*m);
  meltParticle = nullptr;
}

// Called on every frame of contact. A laserDamage of 50 passes 250 to a Monster and 50 to a
// BossDrag.
void LaserBeam::ferir(rf::GameObject& alvo) {
  if (alvo.tag() == "DeadNave") {
    if (Monster* m = alvo.getComponent<Monster>())
      m->DiminuirVida(static_cast<float>(laserDamage) + kMonsterBonus);
  } else if (alvo.tag() == "FimDrag") {
    if (BossDrag* d = alvo.getComponent<BossDrag>()) d->DiminuirVida(static_cast<float>(laserDamage));
  }
}

void LaserBeam::onFrame() {
  rf::LineRenderer* l = lineRenderer.get();
  if (!laserOn) {
    apagarEfeitos();
    turnOfLaser();
    if (laserGlow) laserGlow->setActive(false);
    return;
  }
  const rf::Vec2 o = origem();
  // The drawn end when nothing is hit; the ray's own reach is maxLaserSize.
  endPos = {o.x + kReach, o.y};
  if (l) l->setVisible(true);
  const rf::RayHit hit =
      rf::Physics::of(rf::world()).raycast(o, {1, 0}, maxLaserSize, static_cast<uint32_t>(enemyHitLayer));
  if (!meltParticle)
    if (rf::GameObject* m = laserMeltEmitter.get())
      meltParticle = &rf::instantiate(*m, em3(o), 0, &gameObject());
  if (hit.hit && hit.collider) {
    if (l) {
      l->setPosition(0, em3(o));
      l->setPosition(1, em3(hit.point));
    }
    laserColGlow(hit);
    if (!hitParticle)
      if (rf::GameObject* h = laserHitEmitter.get()) hitParticle = &rf::instantiate(*h, em3(hit.point), 0);
    if (rf::GameObject* h = hitParticle.get()) h->transform().setPosition(em3(hit.point));
    ferir(hit.collider->gameObject());
  } else {
    if (rf::GameObject* h = hitParticle.get()) rf::destroy(*h);
    hitParticle = nullptr;
    const float t = _lerpLaser();
    // Full length comes at a third of the clock: progress 0.2 draws 0.6 of the 13.1 units, about
    // 7.9.
    const float f = std::min(kGrowth * t, 1.0f);
    if (l) {
      l->setPosition(0, em3(o));
      l->setPosition(1, em3(o + (endPos - o) * f));
    }
    laserNotColGlow();
  }
}
