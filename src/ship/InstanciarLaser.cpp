/*
 * Runs a random timer that may place one copy of a template and may then start itself again.
 * onCreate starts the first cycle, and the routine's own last line starts the next.
 */
#include "ship/InstanciarLaser.h"

#include "platform/Describe.h"
#include "platform/Random.h"
#include "platform/World.h"

RF_COMPONENT(instanciarlaser)

void instanciarlaser::describe(rf::TypeBuilder<instanciarlaser>& d) {
  d.field("laserAtiva", &instanciarlaser::laserAtiva);
  d.op("chanceLaser", &instanciarlaser::chanceLaser);
}

void instanciarlaser::onCreate() {
  player = rf::findObject("Player");
  startRoutine(chanceLaser());
}

rf::Routine instanciarlaser::chanceLaser() {
  co_await rf::waitSeconds(rf::Random::range(1.0f, 10.0f));
  // Two of 13 values pass, about 15 percent of the cycles.
  if (rf::Random::range(1, 14) <= 2) {
    rf::GameObject* modelo = laserAtiva.get();
    rf::GameObject* p = player.get();
    if (modelo && p) {
      const float x = modelo->transform().position().x + p->transform().position().x;
      const float y = static_cast<float>(rf::Random::range(8, 13));
      rf::instantiate(*modelo, {x, y, 0}, 0);
    }
  }
  // The upper end is excluded here too, so the draw is 1 to 8; it is made whether or not a copy
  // was placed.
  if (rf::Random::range(1, 9) == 1) startRoutine(chanceLaser());
}
