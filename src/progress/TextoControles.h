#pragma once
// TextoControles: a label that names this machine's controls, taken from the
// player's bindings (PlayerPrefs.h), so that "PRESS SPACE OR CLICK TO START"
// and the tutorial say what works here, remapped keys included.
//
// `formato` is the text with each "{Button}" replaced by that Input button's
// keys in capitals, joined by " / " ("{Jump}" gives "UP / W / SPACE"),
// "{Button:pad}" by its gamepad inputs the same way. When one of the named
// buttons has no key at all (a touch machine, with no keyboard bound), the
// label shows `semTeclado` instead (when it is set). The label `texto` (this
// object's Text when left out) is written at creation and at every switch-on,
// so a page shown again after a remap names the new key.

#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Ui.h"

namespace rf {
template <class T>
class TypeBuilder;
class Bindings;
}  // namespace rf

class TextoControles : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<TextoControles>& d);

  rf::Ref<rf::Text> texto;
  std::string formato;
  std::string semTeclado;

  // formato with the controls of b; empty when a named button has no key.
  static std::string preencher(const std::string& formato, const rf::Bindings& b);
  void Mostrar();

  void onActivate() override;
};
