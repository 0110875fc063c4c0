#pragma once
// LinhaLoja: the parts of one row of the upgrade shop, on the root of the row
// template ("Linha Loja"). ManipularLoja copies the template once per upgrade
// of its table, writes the upgrade's name on `nome` and makes `comprar` call
// ManipularLoja.comprar with the upgrade's number; from then on the shop shows
// the level on `barra`, the price of the next level (or "MAX") on `preco`,
// and enables `comprar` while the level can be bought. The row holds no rule.

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Ui.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class LinhaLoja : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<LinhaLoja>& d);

  // ---- template data: paths inside the row ----
  rf::Ref<rf::Text> nome;       // the upgrade's name
  rf::Ref<rf::Bar> barra;       // the level, as its horizontal scale
  rf::Ref<rf::Text> preco;      // the price of the next level, or "MAX"
  rf::Ref<rf::Button> comprar;  // BUY
};
