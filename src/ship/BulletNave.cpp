/*
 * Fires the ship's bullets from a fixed pool. onCreate fills the pool, GetBullet picks the next
 * entry, and Shoot moves it to the muzzle before switching it on, so it never appears at its old
 * place.
 */
#include "ship/BulletNave.h"

#include "game/RunValues.h"
#include "platform/Describe.h"
#include "platform/Sound.h"
#include "platform/World.h"
#include "run/Audio.h"

RF_COMPONENT(BulletNave)

void BulletNave::describe(rf::TypeBuilder<BulletNave>& d) {
  d.field("balas", &BulletNave::balas);
  d.field("Bullet", &BulletNave::Bullet);
  d.field("raioBala", &BulletNave::raioBala);
  d.op("Shoot", &BulletNave::Shoot);
}

void BulletNave::onCreate() {
  bulletList.clear();
  rf::GameObject* modelo = Bullet.get();
  if (!modelo) return;
  bulletList.reserve(kBullets);
  for (int i = 0; i < kBullets; ++i) {
    rf::GameObject& b = rf::instantiate(*modelo, modelo->transform().position(), 0);
    b.setActive(false);
    bulletList.emplace_back(&b);
  }
}

rf::GameObject* BulletNave::GetBullet() {
  if (bulletList.empty()) return nullptr;
  // The last index is 9: from 3 the next is 4, from 9 it wraps to 0.
  conteBullet = conteBullet + 1 > kBullets - 1 ? 0 : conteBullet + 1;
  return bulletList[conteBullet].get();
}

void BulletNave::Shoot() {
  if (run::LaserBeam::laserOn || run::SpawnBulletController::travar) return;
  if (run::NaveController::desButon) {
    if (rf::SoundSource* s = Audio::play.get()) s->playOneShot(balas);
    if (rf::GameObject* b = GetBullet()) {
      b->transform().setPosition(transform().position());
      b->setActive(true);
    }
  }
  if (rf::GameObject* flash = raioBala.get()) {
    // Off and then on, so a flash still active from the previous shot is activated afresh.
    flash->setActive(false);
    flash->setActive(true);
  }
}
