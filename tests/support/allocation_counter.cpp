#include "support/allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool tCounting = false;
thread_local std::size_t tCount = 0;

}  // namespace

namespace throng_test {

CountAllocations::CountAllocations() {
    tCount = 0;
    tCounting = true;
}
CountAllocations::~CountAllocations() { tCounting = false; }
std::size_t CountAllocations::count() const { return tCount; }

}  // namespace throng_test

// Replacing these two covers the array and nothrow forms, which call them.
void* operator new(std::size_t size) {
    if (tCounting) ++tCount;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
