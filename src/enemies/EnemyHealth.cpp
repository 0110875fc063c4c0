/*
 * Keeps the remaining health in the horizontal scale of the first child, with no separate counter;
 * giveDamage shrinks it and handles both death and refill.
 */
#include "enemies/EnemyHealth.h"

#include <cmath>

#include "platform/Describe.h"
#include "platform/World.h"

RF_COMPONENT(EnemyHealth)

void EnemyHealth::describe(rf::TypeBuilder<EnemyHealth>& d) {
  d.field("Health", &EnemyHealth::Health);
  d.field("explosionFabs", &EnemyHealth::explosionFabs);
  d.op("giveDamage", &EnemyHealth::giveDamage);
}

void EnemyHealth::onCreate() {
  const auto& children = gameObject().children();
  healthBar = children.empty() ? nullptr : children.front();
}

void EnemyHealth::giveDamage(float dmg) {
  rf::GameObject* bar = healthBar.get();
  if (!bar || !(Health > 0) || !std::isfinite(Health) || !std::isfinite(dmg)) return;
  rf::Vec3 s = bar->transform().localScale();
  // With Health 50, a rate of 100 and a frame of 0.02 s, the scale drops by 0.04, so a full bar
  // lasts 0.5 s.
  float x = s.x - rf::deltaTime() * dmg / Health;
  // Written as a negation so that a scale that is not a number also counts as empty.
  if (!(x > 0)) {
    gameObject().setActive(false);
    if (rf::GameObject* fab = explosionFabs.get()) rf::instantiate(*fab, transform().position(), 0);
    x = 1;
  }
  bar->transform().setLocalScale({x, s.y, 0});
}
