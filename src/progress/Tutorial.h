#pragma once
// Tutorial: the tutorial's pages, turned forward and back by buttons,
// wrapping around in both directions. Before the first turn the intro `tuti`
// shows; every turn hides it and shows `coisas`, the frame around the hints.
//
// The pages are `paginas`, in the order a player needs them, when the scene
// gives them; otherwise the four hints shooting, super shot, jumping and
// sliding. `numero`, when set, reads "2 / 5". Abrir opens the frame on the
// first page whatever was shown before (switching off the objects of
// `bloquear` that are on, whose keys would act behind it) and Fechar closes it
// (switching them on again).

#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Ui.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class Tutorial : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<Tutorial>& d);

  // ---- scene data ----
  rf::Ref<rf::GameObject> shoot;                 // page 1's hint
  rf::Ref<rf::GameObject> supershoot;            // page 2's hint
  rf::Ref<rf::GameObject> jump;                  // page 3's hint
  rf::Ref<rf::GameObject> down;                  // page 4's hint
  rf::Ref<rf::GameObject> tuti;                  // the intro, until the first turn
  rf::Ref<rf::GameObject> coisas;                // shown at every turn
  std::vector<rf::Ref<rf::GameObject>> paginas;  // the pages in order, or empty for the four hints
  rf::Ref<rf::Text> numero;                      // "page / pages", optional
  std::vector<rf::Ref<rf::GameObject>> bloquear;

  // ---- state ----
  int tut = 0;  // current page, 1 to paginas() once a page has been turned

  // How many pages there are: paginas' size, or the four hints.
  int quantas() const;
  void Passar();  // next page (the last wraps to 1)
  void Atras();   // previous page (a fresh tutorial or page 1 wraps to the last)
  // Shows only the current page's hint; any page out of range changes nothing.
  void tutorial();
  void Abrir();
  void Fechar();
  // Does nothing (kept for the buttons that name it).
  void Load(std::string level);

 private:
  std::vector<rf::Ref<rf::GameObject>> bloqueados_;
};
