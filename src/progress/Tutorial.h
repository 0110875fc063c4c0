#pragma once
// Tutorial: the tutorial's four pages (shooting, super shot, jumping,
// sliding), turned forward and back by buttons, wrapping around in both
// directions. Before the first turn the intro `tuti` shows; every turn hides
// it and shows `coisas`, the frame around the hints.

#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class Tutorial : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<Tutorial>& d);

  // ---- scene data ----
  rf::Ref<rf::GameObject> shoot;       // page 1's hint
  rf::Ref<rf::GameObject> supershoot;  // page 2's hint
  rf::Ref<rf::GameObject> jump;        // page 3's hint
  rf::Ref<rf::GameObject> down;        // page 4's hint
  rf::Ref<rf::GameObject> tuti;        // the intro, until the first turn
  rf::Ref<rf::GameObject> coisas;      // shown at every turn

  // ---- state ----
  int tut = 0;  // current page, 1 to 4 once a page has been turned

  void Passar();  // next page (4 wraps to 1)
  void Atras();   // previous page (a fresh tutorial or page 1 wraps to 4)
  // Shows only the current page's hint; any page other than 1 to 4 changes nothing.
  void tutorial();
  // Does nothing (kept for the buttons that name it).
  void Load(std::string level);
};
