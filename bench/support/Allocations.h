#pragma once
// Allocation counting for the benchmarks: linking Allocations.cpp replaces
// malloc, calloc, realloc and operator new, plain and aligned (Box2D
// allocates with malloc; the routine pool's slabs are aligned to a cache
// line), and each counts one allocation in gAllocs while gCounting is set.
// With RUNFIRE_TRACE_ALLOCS=1 in the environment, each counted allocation
// also prints its call stack (glibc's backtrace) to stderr while gTrace is
// set (it is set at start-up from the environment).

#include <atomic>

namespace rfbench {

extern std::atomic<long> gAllocs;
extern bool gCounting;
extern bool gTrace;

}  // namespace rfbench
