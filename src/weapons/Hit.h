#pragma once
// Hit: what a bullet does to whatever it enters, written once for every
// target (monsters, bomb robots, mines, the dragon, the robot boss and its
// shield), so that no two targets can disagree on a damage or a fallback.
//
// A bullet carries no damage: its tag names the shot.
//   "Bullet", "BulletNave"  a normal shot: damage = stored "forca"
//   "SuperBullet"           a super shot:  damage = stored "forcaSuper"
// A stored damage that is not greater than 0 (absent, zero, negative) is
// the shot's fallback (300 and 800, StoredKeys), so a missing or damaged
// save never lets a shot heal a target or leave it unhurt; the value is read
// at every hit, so a purchase counts from the next hit on.
//
// take() applies one hit by the target's Rule: a shot the target reacts to
// is switched off (back to its pool) unless the rule lets a super shot fly
// on, and the impact explosion, the bullet explosions' next in turn
// (SharedPools::poolExplosionBala, which may still be in use), is switched
// off and on again, so that it restarts, at (bullet x + 0.2, bullet y, 0).
// The caller gets the shot and its damage, and does the rest itself
// (life, counts, flashes, sounds): a target that only counts shots ignores
// the damage. Anything else that enters changes nothing and gives none.
// Whether the target can be hurt at all (dead, invulnerable) is the
// target's test, made before it calls take().

#include "platform/Math.h"
#include "platform/Object.h"

namespace Hit {

enum class Shot { none, normal, super };

// What the shots do to one kind of target; the targets differ on purpose.
struct Rule {
  bool runnerBullets = true;     // "Bullet" and "SuperBullet" hit it
  bool shipBullets = true;       // "BulletNave" hits it, as a normal shot
  bool superFliesOn = false;     // a super shot stays on and flies through
  bool superShowsImpact = true;  // a super shot restarts the impact explosion
};

struct Result {
  Shot shot = Shot::none;
  float damage = 0;  // the shot's damage (see above); 0 for none
  explicit operator bool() const { return shot != Shot::none; }
};

// The shot that an object with this tag is to a target of this rule.
Shot shotOf(const rf::GameObject& bullet, const Rule& rule);
// The damage of a shot: the stored value or its fallback; 0 for none.
float damage(Shot shot);
// Restarts an explosion 0.2 right of the bullet at depth 0; nothing without one.
void impact(rf::GameObject* explosion, const rf::GameObject& bullet);

// One hit, as described above.
Result take(rf::GameObject& bullet, const Rule& rule);
// The same with the impact explosion the target took already: a target that
// takes the next in turn at every contact, whatever touches it, shows it here.
Result take(rf::GameObject& bullet, const Rule& rule, rf::GameObject* explosion);

}  // namespace Hit
