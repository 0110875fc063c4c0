/*
 * Keeps both implementations of step() local to this unit, so callers reach them only through the
 * factory and the vtable.
 */
#include "support/CallTarget.h"

namespace rfbench {

namespace {
struct Counter final : CallTarget {
  int n = 0;
  void step() override { ++n; }
};
struct ByTwo final : CallTarget {
  int n = 0;
  void step() override { n += 2; }
};
}  // namespace

std::unique_ptr<CallTarget> makeCallTarget(int kind) {
  if (kind == 0) return std::make_unique<Counter>();
  return std::make_unique<ByTwo>();
}

}  // namespace rfbench
