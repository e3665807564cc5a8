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

// Every plain form is replaced, so that whatever allocates here also frees here (a sanitizer's
// own operator new must never meet this free). The aligned forms stay the library's.
namespace {

void* Allocate(std::size_t size) noexcept {
    if (tCounting) ++tCount;
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateOrThrow(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
