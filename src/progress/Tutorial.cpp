#include "progress/Tutorial.h"

#include "platform/Describe.h"

RF_COMPONENT(Tutorial)

void Tutorial::describe(rf::TypeBuilder<Tutorial>& d) {
  d.field("shoot", &Tutorial::shoot);
  d.field("supershoot", &Tutorial::supershoot);
  d.field("jump", &Tutorial::jump);
  d.field("down", &Tutorial::down);
  d.field("tuti", &Tutorial::tuti);
  d.field("coisas", &Tutorial::coisas);
  d.op("Passar", &Tutorial::Passar);
  d.op("Atras", &Tutorial::Atras);
  d.op("tutorial", &Tutorial::tutorial);
  d.op("Load", &Tutorial::Load);
}

namespace {
void ativar(const rf::Ref<rf::GameObject>& o, bool on) {
  if (o) o->setActive(on);
}
}  // namespace

void Tutorial::Passar() {
  tut = tut + 1;
  ativar(tuti, false);
  ativar(coisas, true);
  if (tut >= 5) tut = 1;
  tutorial();
}

void Tutorial::Atras() {
  tut = tut - 1;
  ativar(tuti, false);
  ativar(coisas, true);
  if (tut <= 0) tut = 4;
  tutorial();
}

void Tutorial::tutorial() {
  if (tut < 1 || tut > 4) return;
  ativar(shoot, tut == 1);
  ativar(supershoot, tut == 2);
  ativar(jump, tut == 3);
  ativar(down, tut == 4);
}

void Tutorial::Load(std::string) {}
