/*
 * Makes at most one robot per activation and destroys it on deactivation, with MonstroCriado
 * linking the two. The robot is copied first, then put under the parent, given its patrol ends and
 * layer, and placed last.
 */
#include "enemies/InstMonster.h"

#include "enemies/RoboBomba.h"
#include "platform/Describe.h"
#include "platform/Random.h"
#include "platform/World.h"

RF_COMPONENT(InstMonster)

void InstMonster::describe(rf::TypeBuilder<InstMonster>& d) {
  d.field("RobôBomba", &InstMonster::RobôBomba);
  d.field("PontoA", &InstMonster::PontoA);
  d.field("PontoB", &InstMonster::PontoB);
  d.field("Altura", &InstMonster::Altura);
}

void InstMonster::onActivate() {
  lay = gameObject().layer();
  // Cleared before the draw, so an activation that makes no robot leaves no older one on record.
  MonstroCriado = nullptr;
  if (rf::Random::range(0, 2) == 0) return;
  rf::GameObject* modelo = RobôBomba.get();
  rf::GameObject* a = PontoA.get();
  rf::GameObject* b = PontoB.get();
  if (!modelo || !a || !b) return;
  const float aqui = transform().localPosition().x;
  // With PontoA at local x -3, PontoB at 3 and this object at 10, the draw lies between 7 and 13.
  aleatorio =
      rf::Random::range(a->transform().localPosition().x + aqui, b->transform().localPosition().x + aqui);
  rf::GameObject& robo =
      rf::instantiate(*modelo, modelo->transform().position(), modelo->transform().rotation());
  MonstroCriado = &robo;
  robo.setParent(gameObject().parent(), false);
  // The leading :: selects the component class; inside this class the plain name means the
  // template field.
  if (auto* r = robo.getComponent<::RobôBomba>()) {
    r->PontoA = a;
    r->PontoB = b;
  }
  robo.setLayer(lay);
  // Set after setParent, so the coordinates count in the new parent's frame.
  robo.transform().setLocalPosition({aleatorio, Altura, 0});
}

void InstMonster::onDeactivate() {
  if (rf::GameObject* r = MonstroCriado.get()) rf::destroy(*r);
}
