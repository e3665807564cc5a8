/*
 * Counts allocations by replacing the global operator new, with its array, aligned and nothrow
 * forms, and sending each through one of two helpers. A helper raises the calling thread's counter
 * and then takes memory from the C allocator, so the matching deletes are plain calls to free. The
 * counter is a running total that frees do not lower; callers read it twice and take the
 * difference, as CounterWorks() does to check the whole arrangement.
 */
#include "support/allocation_counter.h"

#include <cstdlib>
#include <list>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace {
// One counter per thread needs no locking, and its constant start value makes it usable by
// allocations that run before main.
thread_local std::size_t gAllocations = 0;

// A request for zero bytes asks for one, because malloc(0) may return null and that would be taken
// for running out of memory. The attempt is counted even if it fails.
void* Allocate(std::size_t size) {
    ++gAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    ++gAllocations;
    const auto a = static_cast<std::size_t>(align);
    // Rounds the size up to a multiple of the alignment, as aligned_alloc expects: 100 bytes at 64
    // become (100 + 63) / 64 * 64 = 128. Zero stays zero and is replaced by one full alignment
    // unit.
    const std::size_t rounded = (size + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded ? rounded : a)) return p;
    throw std::bad_alloc();
}

// Aligned beyond what plain operator new usually promises, so creating one goes through the
// aligned form.
struct alignas(64) Wide {
    char bytes[64];
};
}  // namespace

std::size_t alloc_count::Allocations() { return gAllocations; }

bool alloc_count::CounterWorks() {
    const std::size_t start = Allocations();
    {
        std::vector<int> v(100);
        std::list<int> l{1, 2, 3};
        auto wide = std::make_unique<Wide>();
        if (!wide || v.size() + l.size() != 103) return false;
    }
    if (Allocations() - start != 5) return false;  // vector 1, list 3, aligned 1
    // Counting is per thread: another thread's allocations are not this frame's.
    const std::size_t before = Allocations();
    std::size_t other = 0;
    // The new thread's counter starts from zero, so it reports its own total; the size term adds
    // 0. The result may be read only after the join.
    std::thread t([&other] {
        std::vector<int> v(10);
        other = Allocations() + v.size() - 10;
    });
    t.join();
    const std::size_t threadItself = Allocations() - before;  // std::thread's own state
    int sum = 0;
    const std::size_t quiet = Allocations();
    // A loop without allocations must leave the counter where it was; 0 to 99 add up to 4950.
    for (int i = 0; i < 100; ++i) sum += i;
    return other >= 1 && threadItself <= 2 && Allocations() == quiet && sum == 4950;
}

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
// Every form of operator new goes through the counter, so every operator delete may free.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // The exception has to be turned into null here, since letting it leave a noexcept function
    // would end the program.
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    try {
        return AllocateAligned(size, align);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    try {
        return AllocateAligned(size, align);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
