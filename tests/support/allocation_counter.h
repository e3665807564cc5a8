// Counts heap allocations made through operator new on this thread, so a test can assert that
// steady play allocates nothing and a benchmark can report allocations per frame. The counting
// operator new (allocation_counter.cpp, in throng_testkit) replaces the global one for the whole
// binary that links it.
#pragma once

#include <cstddef>

namespace alloc_count {

[[nodiscard]] std::size_t Allocations();

// Whether the counter sees allocations made here (a vector, a node container, an aligned new)
// and none made elsewhere; a broken counter would report zero allocations for everything.
[[nodiscard]] bool CounterWorks();

// Allocations made while it lives.
class Scope {
public:
    Scope() : start_(Allocations()) {}
    [[nodiscard]] std::size_t count() const { return Allocations() - start_; }

private:
    std::size_t start_;
};

}  // namespace alloc_count
