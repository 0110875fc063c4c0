/*
 * Registers the shop row's component and ties its widget references to their field names.
 */
#include "progress/LinhaLoja.h"

#include "platform/Describe.h"

RF_COMPONENT(LinhaLoja)

void LinhaLoja::describe(rf::TypeBuilder<LinhaLoja>& d) {
  d.field("nome", &LinhaLoja::nome);
  d.field("barra", &LinhaLoja::barra);
  d.field("preco", &LinhaLoja::preco);
  d.field("comprar", &LinhaLoja::comprar);
}
