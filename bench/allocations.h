#pragma once
// How many times the benchmark program has asked for heap memory: the
// benchmarks read it before and after a piece of work to count what that
// work allocated.
#include <cstddef>

namespace bench {

std::size_t Allocations();

}  // namespace bench
