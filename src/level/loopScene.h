#pragma once
// loopScene: scrolls two background layers by moving the texture offset of
// their repeating pictures in step with the distance run, each layer at its
// own rate (parallax). The layers hold still while the character stands
// (running speed 0) and while the game is paused. Only the two offsets
// change: no object moves.

#include <array>
#include <vector>

#include "platform/Component.h"
#include "platform/Drawing.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace rf {
template <class T>
class TypeBuilder;
}

class loopScene : public rf::Component {
 public:
  static void describe(rf::TypeBuilder<loopScene>& d);

  // Scene data: the two layers (entries 0 and 1 are used) and, per layer,
  // texture offset per unit of distance run.
  std::vector<rf::Ref<rf::RepeatingPicture>> currentMaterial;
  std::vector<float> speed;

  std::array<float, 2> rendereOffset{};  // per layer, the distance run, kept small by the wrap
  float temp = 0;                        // the last offset computed
  rf::Vec2 vec;                          // the last offset applied

  // The offset wraps back by this much once past it; the textures repeat
  // every whole unit, so the wrap shows no jump.
  static constexpr float kWrap = 20;

  void onCreate() override;
  void onFrame() override;
};
