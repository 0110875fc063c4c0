#pragma once
// The baseline of the routine benchmark: a real indirect call into another
// unit, which the calling unit's compiler can neither inline nor
// devirtualise. The objects are made in CallTarget.cpp behind a factory, so
// the caller never sees their type, and step() is defined there too; the
// factory chooses between two types by an argument known only at run time,
// so that not even a whole-program optimiser could bind the call to one
// body. `objdump -d core_bench` shows the measured loop as a load of the
// vtable and `call *0x10(%rax)`, and step() as `addl $0x1,0x8(%rdi)`.

#include <memory>

namespace rfbench {

struct CallTarget {
  virtual ~CallTarget() = default;
  virtual void step() = 0;
};

// kind 0: step() adds 1 to a counter; any other kind: it adds 2.
std::unique_ptr<CallTarget> makeCallTarget(int kind);

}  // namespace rfbench
