#pragma once
// Engine systems: the services with a part in the frame, and the one table
// of their order.

#include <functional>
#include <memory>

namespace rf {

class World;

// Every engine system, in frame order. A system registers at its own row
// (RF_SYSTEM below, never at a bare number); every World makes the systems
// in this order, calls them in it within each step of the frame (World.h)
// and removes them after its objects. Beside each row: the step where the
// system works, and what it does there.
enum class SystemOrder {
  Physics,      // step 2, fixedStep: the Box2D world steps, contacts are delivered
  Animation,    // step 5, lateFrame: animation controllers advance
  UiInput,      // step 5, lateFrame: the pointer, touches and keys press and release
                // buttons (calling their operations), move sliders and the focus
  MusicDuck,    // step 5, lateFrame: the music ducks while the time scale is 0,
                // after UI input, which pauses and resumes the game
  Drawing,      // step 6, beforeDraw: the draw list is built
  SceneLoader,  // step 9, betweenFrames: a requested scene change or activation,
                // after every other system's work
};

// An engine service with a part in the frame: the World calls each hook at
// its step (World.h) for every system, in the order of SystemOrder.
class System {
 public:
  virtual ~System() = default;
  virtual void fixedStep(float dt) {}
  virtual void lateFrame(float dt) {}
  virtual void beforeDraw() {}
  // Step 9, after destruction: the place where a scene may change.
  virtual void betweenFrames() {}
  virtual void sceneChanged() {}
};

struct SystemFactory {
  SystemOrder order;
  std::function<std::unique_ptr<System>(World&)> make;
};
// Ends the program with a message when another system holds the row already.
bool registerSystem(SystemFactory f);

}  // namespace rf

#define RF_SYSTEM_CAT2(a, b) a##b
#define RF_SYSTEM_CAT(a, b) RF_SYSTEM_CAT2(a, b)
// Registers an engine system at its row of SystemOrder:
//   RF_SYSTEM(SystemOrder::Physics, [](World& w) { return std::make_unique<Physics>(w); })
#define RF_SYSTEM(order, ...) \
  static const bool RF_SYSTEM_CAT(rf_system_, __LINE__) = ::rf::registerSystem({order, __VA_ARGS__});
