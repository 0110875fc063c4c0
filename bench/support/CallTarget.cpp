/*
 * Supplies the concrete target behind the factory, whose step adds one to a counter.
 */
#include "support/CallTarget.h"

namespace rfbench {

namespace {
struct Counter final : CallTarget {
  int n = 0;
  void step() override { ++n; }
};
}  // namespace

std::unique_ptr<CallTarget> makeCallTarget() { return std::make_unique<Counter>(); }

}  // namespace rfbench
