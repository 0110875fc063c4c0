#pragma once
// Allocation counting for the benchmarks: linking Allocations.cpp replaces
// malloc, calloc, realloc and operator new (Box2D allocates with malloc), and
// each counts one allocation in gAllocs while gCounting is set.

#include <atomic>

namespace rfbench {

extern std::atomic<long> gAllocs;
extern bool gCounting;

}  // namespace rfbench
