#pragma once
// The ship. This file holds the ship's shared run values and the two
// operations other components call on it. The ship has no behaviour of its
// own here (no climb, steering, life, blinking or destruction): ccomandos
// stores the command and DiminuirVida does nothing.

#include "platform/Component.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class NaveController : public rf::Component {
 public:
  // Run state, process-wide.
  static bool acabouNave;  // the ship has been destroyed and the current flight is over
  static bool desButon;    // the ship's controls are enabled (the initial climb is done)
  static int Comandos;     // steering: 0 hold height, 1 down, 2 up; other values change nothing

  static void describe(rf::TypeBuilder<NaveController>& d);

  // Both operations are virtual, so a stand-in (tests, tools) can take the
  // calls of the keyboard input and the fire areas in place of the ship.
  // Sets the steering command; called by InputhTeclado and the on-screen
  // ship controls: 0 hold the height, 1 down, 2 up.
  virtual void ccomandos(int comandos);
  // Called by CurpirFogo when fire hits the ship; it does nothing, the ship
  // has no life to take.
  virtual void DiminuirVida(float vida);
};
