/*
 * Turns contacts of the foot sensor into the static standing state of PlayerController and into
 * spring bounces. Both contact callbacks lead to tocar, which picks the case by tag and reads the
 * velocity once, before it changes it. This code sets PlayerController::isGround but does not
 * clear it.
 */
#include "run/isGround.h"

#include "platform/Animator.h"
#include "platform/Collider.h"
#include "platform/Describe.h"
#include "run/PlayerController.h"

RF_COMPONENT(isGround)

namespace {
constexpr float kStrongFall = -17;
constexpr float kBounce = 1000;
constexpr float kStrongBounce = 1200;

bool isRow(int layer) { return layer == 9 || layer == 10 || layer == 11 || layer == 14; }
}  // namespace

void isGround::describe(rf::TypeBuilder<isGround>& d) { d.field("RgbPlayer", &isGround::RgbPlayer); }

void isGround::onContactEnter(rf::Collider& other) { tocar(other); }

// A runner who enters a row with v.y not yet 0 is refused then; a later stay contact accepts him.
void isGround::onContactStay(rf::Collider& other) { tocar(other); }

void isGround::tocar(rf::Collider& other) {
  if (!RgbPlayer) return;
  rf::GameObject& o = other.gameObject();
  const rf::Vec2 v = RgbPlayer->velocity();
  if (o.tag() == "chao") {
    // A body still moving vertically is passing the row, not standing on it.
    if (isRow(o.layer()) && v.y == 0) {
      PlayerController::isGround = true;
      PlayerController::layer = o.layer();
    }
  } else if (o.tag() == "Mola" && v.y < 0) {
    // The comparison is strict: a fall at exactly -17 gets 1000, one at -17.5 gets 1200.
    if (v.y < kStrongFall) super = true;
    // The fall is stopped first, so only its strength class counts.
    RgbPlayer->setVelocity({v.x, 0});
    RgbPlayer->addForce({0, super ? kStrongBounce : kBounce});
    super = false;
    if (rf::Animator* a = o.getComponent<rf::Animator>()) a->setTrigger("Mola");
    PlayerController::religarFileiras();
  }
}
