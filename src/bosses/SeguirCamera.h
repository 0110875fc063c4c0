#pragma once
// SeguirCamera: keeps a boss in the view while it advances. At creation it
// takes the object's horizontal distance from the main camera; before every
// drawing it puts the object back at that distance, leaving its height and
// depth to whoever moves it (the boss moves only vertically). Without a main
// camera it does nothing.

#include "platform/Component.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class SeguirCamera : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<SeguirCamera>& d);

  float distancia = 0;  // world units ahead of the camera, taken at creation

  void onCreate() override;
  void onBeforeDraw() override;
};
