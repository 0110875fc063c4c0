#pragma once
// Counts heap allocations (every form of operator new) made on this thread
// while a counter is alive. The test binary replaces the global allocation
// functions once, in AllocationCounter.cpp, for all tests.

namespace rftest {

class AllocationCounter {
 public:
  AllocationCounter();
  ~AllocationCounter();
  int count() const;

 private:
  int start_;
  bool wasCounting_;
};

}  // namespace rftest
