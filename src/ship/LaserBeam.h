#pragma once
// LaserBeam: the ship's laser, on the object named "Laser" inside a copy of
// the template "Laser" that the "PoderLaser" power-up gives the ship for 6
// game seconds.
//
// At creation the glow is switched off, the own beam line hidden (sorting
// order 5) and the own animation's flag "startLaser" set (FireLaser). The
// animation calls actvieLaser() when the charge is over: laserOn is set and
// deactiveLaser() follows `rayDuration` game seconds later, clearing
// "startLaser" and laserOn. While laserOn is set the ship's gun is refused.
//
// Each frame while the beam is on, a ray from `rayBeginPos` to the right
// (`maxLaserSize` long, layers of `enemyHitLayer`) decides the beam:
//   - a hit: the beam ends at the hit point, the glow is stretched to the hit
//     distance × 4.35, the hit effect (one copy, moved along) sits on the
//     point; a monster tagged "DeadNave" takes laserDamage + 200 and the
//     dragon ("FimDrag") laserDamage, in every frame the ray touches them;
//   - no hit: the hit effect goes and the beam grows from the origin toward
//     13.1 units at three times the growth timer's fraction.
// The melt effect (one copy) sits on the origin while the beam is on. Off,
// both effects go and the beam retracts toward its origin, then hides.
//
// The growth timer (lerpTime seconds) is reset only when a retraction ends.
// A laser switched off or destroyed while its beam is on clears laserOn
// itself, so a laser cut short (its lifetime, the landing, a scene change)
// never leaves the ship's gun refused.

#include "game/RunValues.h"
#include "platform/Animator.h"
#include "platform/Component.h"
#include "platform/Drawing.h"
#include "platform/Math.h"
#include "platform/Physics.h"
#include "platform/Ref.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class LaserBeam : public rf::Component, public run::LaserBeam {
 public:
  // Run state (laserOn): run::LaserBeam.

  // ---- scene data ----
  rf::Ref<rf::GameObject> rayBeginPos;       // origin of the ray and first point of the beam
  int enemyHitLayer = 0;                     // layer mask the ray hits (bit n = layer n)
  float maxLaserSize = 0;                    // ray length; part of the glow's target
  float laserGlowMultiplier = 0;             // factor of the glow's target
  rf::Ref<rf::GameObject> laserHitEmitter;   // template shown at the hit point
  rf::Ref<rf::GameObject> laserMeltEmitter;  // template shown at the origin
  int laserDamage = 0;                       // damage per frame of contact
  float rayDuration = 0;                     // game seconds the beam stays on
  rf::Ref<rf::GameObject> laserGlow;         // glow stretched along the beam (vertical scale)

  // ---- state ----
  rf::Ref<rf::LineRenderer> lineRenderer;  // own, two world points
  rf::Ref<rf::Animator> theAnimator;       // own, flag "startLaser"
  float length = 0;                        // drawn length while retracting
  float lerpTime = 1;                      // seconds of the growth timer
  float currentLerpTime = 0;               // 0 .. lerpTime
  rf::Ref<rf::GameObject> hitParticle;     // copy of laserHitEmitter, or none
  rf::Ref<rf::GameObject> meltParticle;    // copy of laserMeltEmitter, or none
  rf::Vec2 endPos;                         // end of an unobstructed beam: origin + 13.1 to the right

  static void describe(rf::TypeBuilder<LaserBeam>& d);

  void FireLaser();
  // Bound to the laser's animation: the beam comes on.
  void actvieLaser();
  void deactiveLaser();
  void laserColGlow(const rf::RayHit& hit);
  void laserNotColGlow();
  void turnOfLaser();
  // Advances the growth timer by the frame's time; its fraction 0 .. 1.
  float _lerpLaser();

  void onCreate() override;
  void onFrame() override;
  void onDeactivate() override;

 private:
  rf::Vec2 origem() const;
  void ferir(rf::GameObject& alvo);
  void apagarEfeitos();
  bool disparando_ = false;  // this laser set laserOn and has not cleared it
};
