#pragma once
// Puts every run value (RF_RUN_VALUE: the runner's speed, coins, experience...)
// back to what it held when the scope was made, when the scope ends. A test
// fixture holds one as its first member, so it ends after the fixture's world
// and catches what components write while they are torn down too. When every
// test that changes run values holds one, each test starts from the values a
// fresh process starts with, in whatever order the tests run.

#include "platform/RunState.h"

namespace rftest {

class RunStateScope {
 public:
  RunStateScope() : saved_(rf::RunState::snapshot()) {}
  ~RunStateScope() { rf::RunState::restore(saved_); }
  RunStateScope(const RunStateScope&) = delete;
  RunStateScope& operator=(const RunStateScope&) = delete;

 private:
  rf::RunStateSnapshot saved_;
};

}  // namespace rftest
