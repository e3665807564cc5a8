// Counts heap allocations made through operator new on this thread, so a test can assert that
// steady play allocates nothing. The counting operator new is linked into the test binary.
#pragma once

#include <cstddef>

namespace alloc_count {

[[nodiscard]] std::size_t Allocations();

// Allocations made while it lives.
class Scope {
public:
    Scope() : start_(Allocations()) {}
    [[nodiscard]] std::size_t count() const { return Allocations() - start_; }

private:
    std::size_t start_;
};

}  // namespace alloc_count
