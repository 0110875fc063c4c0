#pragma once
// RobôBomba: a bomb robot that patrols between two points and blows up when
// it touches the runner, on the second normal bullet, or on one super bullet.
//
// Patrol. The robot's own body moves at (Speed, 0) from its creation; a
// negative Speed heads for PontoA (chave true). At creation a draw of 1 or 2
// (even chance) turns it round at once on 1. Each frame, the x of the probe
// ChecarLugar is compared with the ends: at or past PontoA while heading left
// it turns right (trigger "Esquerda" on the robot's own controller), at or past
// PontoB while heading right it turns left (trigger "Direita"). A turn negates
// the horizontal velocity, sets the vertical one to 0 and negates the value
// "Speed" of animGiro (a spinning part). Without both ends (a robot whose
// spawner has not given them yet) the patrol waits.
//
// Hits. Every contact takes the next bullet-hit explosion of the shared pool
// (SharedPools::poolExplosionBala), so every contact advances that
// pool's turn; a "Bullet" shows it and is spent (the one hit rule, Hit),
// flashes every part of SpriteParts red for 0.2 game seconds (mudaCor) and
// costs one of tiros (2 at creation); at 0 the robot blows up. The ship's
// bullets pass it.
// A "SuperBullet" (which flies on) or the runner (tag "Player") blows it up
// at once.
//
// Blow up: audioEx plays once on playerAudio, the trigger "Dead" goes to the
// robot's own controller, the body stops and every sprite of SpriteParts is
// hidden. The "Dead" animation shows the blast and switches the robot's
// colliders off, so that a blown-up robot is passed by bullets and the runner;
// the robot itself stays until its segment or its spawner removes it. The harm
// done to the runner comes from the robot's tag ("Dead"), which the runner's
// own contact handling reads.

#include <vector>

#include "platform/Component.h"
#include "platform/Names.h"
#include "platform/Ref.h"

namespace rf {
template <class T>
class TypeBuilder;
class Animator;
class Body;
class SoundSource;
class Sprite;
}  // namespace rf

class RobôBomba : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<RobôBomba>& d);

  // ---- scene data (the ends may be given by the spawner, InstMonster) ----
  rf::Ref<rf::GameObject> PontoA;  // turns here while heading left
  rf::Ref<rf::GameObject> PontoB;  // turns here while heading right
  rf::Ref<rf::Body> Rgb;           // the robot's body, found at creation
  float Speed = 0;                 // starting horizontal velocity, units per second
  rf::Ref<rf::Animator> animGiro;  // spinning part, float "Speed"
  rf::Ref<rf::GameObject> ChecarLugar;
  rf::Ref<rf::Animator> animObjeto;  // the robot's own, found at creation
  bool chave = true;                 // heading for PontoA
  float tiros = 2;                   // normal bullets still needed
  rf::Ref<rf::SoundSource> playerAudio;
  rf::ClipName audioEx;
  std::vector<rf::Ref<rf::Sprite>> SpriteParts;

  void onCreate() override;
  void onFrame() override;
  void onContactEnter(rf::Collider& other) override;

  // The hit flash: every part red, white again after 0.2 game seconds.
  rf::Routine mudaCor();

 private:
  void virar(const char* gatilho, bool novaChave);
  void explodir();
};
