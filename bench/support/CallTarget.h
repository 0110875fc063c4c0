#pragma once
// The baseline of the routine benchmark: a virtual call the compiler of the
// calling unit cannot turn into an inlined add. The objects are made in
// another unit (CallTarget.cpp) behind a factory, so the caller never sees
// their type, and step() is defined there too; without link-time
// optimisation every call is an indirect call through the vtable.

#include <memory>

namespace rfbench {

struct CallTarget {
  virtual ~CallTarget() = default;
  virtual void step() = 0;
};

std::unique_ptr<CallTarget> makeCallTarget();

}  // namespace rfbench
