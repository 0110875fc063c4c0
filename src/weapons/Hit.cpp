/*
 * Turns a contact between a bullet and a target into a shot and its damage. The tag is classified
 * first, under the target's rule, and an unmatched tag returns an empty result before anything is
 * touched. The shorter take() asks the shared pool for an explosion only after that test, so other
 * contacts do not advance the pool's turn.
 */
#include "weapons/Hit.h"

#include <string>

#include "game/StoredKeys.h"
#include "weapons/SharedPools.h"

namespace Hit {

namespace {

constexpr float kImpactAhead = 0.2f;

// With superFliesOn set and superShowsImpact cleared, a super shot stays active and shows no
// explosion, yet its damage is still returned; a normal shot ignores both settings.
Result apply(rf::GameObject& bullet, const Rule& rule, Shot shot, rf::GameObject* explosion) {
  const bool super = shot == Shot::super;
  if (!(super && rule.superFliesOn)) bullet.setActive(false);
  if (!super || rule.superShowsImpact) impact(explosion, bullet);
  return {shot, damage(shot)};
}

}  // namespace

Shot shotOf(const rf::GameObject& bullet, const Rule& rule) {
  const std::string& tag = bullet.tag();
  if (rule.runnerBullets && tag == "Bullet") return Shot::normal;
  if (rule.shipBullets && tag == "BulletNave") return Shot::normal;
  if (rule.runnerBullets && tag == "SuperBullet") return Shot::super;
  return Shot::none;
}

float damage(Shot shot) {
  switch (shot) {
    case Shot::normal:
      return StoredKeys::floatOrFallback(StoredKeys::forca, StoredKeys::forcaFallback);
    case Shot::super:
      return StoredKeys::floatOrFallback(StoredKeys::forcaSuper, StoredKeys::forcaSuperFallback);
    case Shot::none:
      break;
  }
  return 0;
}

// A bullet at (4, 1, -2) puts the explosion at (4.2, 1, 0).
void impact(rf::GameObject* explosion, const rf::GameObject& bullet) {
  if (!explosion) return;
  const rf::Vec3 p = bullet.transform().position();
  explosion->setActive(false);
  explosion->setActive(true);
  explosion->transform().setPosition({p.x + kImpactAhead, p.y, 0});
}

Result take(rf::GameObject& bullet, const Rule& rule) {
  const Shot shot = shotOf(bullet, rule);
  if (shot == Shot::none) return {};
  return apply(bullet, rule, shot, SharedPools::poolExplosionBala());
}

Result take(rf::GameObject& bullet, const Rule& rule, rf::GameObject* explosion) {
  const Shot shot = shotOf(bullet, rule);
  if (shot == Shot::none) return {};
  return apply(bullet, rule, shot, explosion);
}

}  // namespace Hit
