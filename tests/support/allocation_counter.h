// Counts the C++ heap allocations made on this thread while a CountAllocations is alive
// (the test binary replaces the global operator new to do it).
#pragma once

#include <cstddef>

namespace throng_test {

class CountAllocations {
public:
    CountAllocations();
    ~CountAllocations();
    CountAllocations(const CountAllocations&) = delete;
    CountAllocations& operator=(const CountAllocations&) = delete;

    [[nodiscard]] std::size_t count() const;
};

}  // namespace throng_test
