// Counts heap allocations made through operator new on this thread, so each benchmark can
// report allocations per frame. The counting operator new lives in alloc_hook.cpp and replaces
// the global one for the whole benchmark executable.
#pragma once

#include <cstddef>

namespace bench {

[[nodiscard]] std::size_t Allocations();

// Whether the hook sees allocations made here (a vector, a node container, an aligned new)
// and none made elsewhere; a broken hook would report zero allocations for every benchmark.
[[nodiscard]] bool AllocationHookWorks();

}  // namespace bench
