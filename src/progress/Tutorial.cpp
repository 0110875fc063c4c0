/*
 * Keeps one page number and shows the object that belongs to it. Passar and Atras move the number,
 * wrap it and call tutorial, which does the switching. Abrir and Fechar work as a pair through
 * bloqueados_, which holds just the objects Abrir itself switched off, so Fechar does not switch
 * on one that was off before.
 */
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
  d.field("paginas", &Tutorial::paginas);
  d.field("numero", &Tutorial::numero);
  d.field("bloquear", &Tutorial::bloquear);
  d.op("Abrir", &Tutorial::Abrir);
  d.op("Fechar", &Tutorial::Fechar);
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
  if (tut > quantas()) tut = 1;
  tutorial();
}

void Tutorial::Atras() {
  tut = tut - 1;
  ativar(tuti, false);
  ativar(coisas, true);
  if (tut <= 0) tut = quantas();
  tutorial();
}

int Tutorial::quantas() const { return paginas.empty() ? 4 : static_cast<int>(paginas.size()); }

void Tutorial::Abrir() {
  for (const rf::Ref<rf::GameObject>& o : bloquear) {
    // A second Abrir without a Fechar finds these objects already off, so none is listed twice.
    if (!o || !o->activeSelf()) continue;
    o->setActive(false);
    bloqueados_.push_back(o);
  }
  // Passar then steps from 0 to page 1.
  tut = 0;
  Passar();
}

void Tutorial::Fechar() {
  ativar(coisas, false);
  for (const rf::Ref<rf::GameObject>& o : bloqueados_) ativar(o, true);
  bloqueados_.clear();
}

void Tutorial::tutorial() {
  if (tut < 1 || tut > quantas()) return;
  if (numero) numero->setText(std::to_string(tut) + " / " + std::to_string(quantas()));
  // When paginas is given, the four hints below are left untouched.
  if (!paginas.empty()) {
    for (size_t i = 0; i < paginas.size(); ++i) ativar(paginas[i], static_cast<int>(i) + 1 == tut);
    return;
  }
  ativar(shoot, tut == 1);
  ativar(supershoot, tut == 2);
  ativar(jump, tut == 3);
  ativar(down, tut == 4);
}

void Tutorial::Load(std::string) {}
