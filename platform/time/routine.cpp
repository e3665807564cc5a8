#include "platform/time/routine.h"

#include <array>
#include <cstddef>
#include <exception>
#include <new>
#include <string>

#include "platform/sys/console.h"

namespace platform {

namespace {
// Frames are recycled, so restarting a routine in steady play reuses memory instead of asking
// the heap. Every frame up to kSmallBytes (all the game's routines) shares one class, so a level
// can set aside its peak at load without knowing each routine's frame size; larger frames go by
// 64-byte class. Main thread only, like everything that runs them.
constexpr std::size_t kSmallBytes = 256;
constexpr std::size_t kClassBytes = 64;
constexpr std::size_t kClasses = 32;
struct FreeNode {
    FreeNode* next;
};
struct FramePool {
    FreeNode* small = nullptr;
    std::size_t smallMade = 0;  // live and free together
    std::array<FreeNode*, kClasses> large{};
};
FramePool& Frames() {
    static FramePool pool;
    return pool;
}
std::size_t ClassOf(std::size_t size) { return (size + kClassBytes - 1) / kClassBytes; }
void Push(FreeNode*& head, void* frame) {
    auto* node = static_cast<FreeNode*>(frame);
    node->next = head;
    head = node;
}
}  // namespace

void Routine::ReserveFrames(std::size_t frames) {
    FramePool& pool = Frames();
    if (pool.smallMade >= frames) return;
    const std::size_t more = frames - pool.smallMade;
    // One block, never returned: frames are recycled for the whole run anyway.
    auto* block = static_cast<std::byte*>(::operator new(more* kSmallBytes));
    for (std::size_t i = more; i-- > 0;) Push(pool.small, block + i * kSmallBytes);
    pool.smallMade = frames;
}

void* Routine::promise_type::operator new(std::size_t size) {
    FramePool& pool = Frames();
    if (size <= kSmallBytes) {
        if (FreeNode* node = pool.small) {
            pool.small = node->next;
            return node;
        }
        ++pool.smallMade;
        return ::operator new(kSmallBytes);
    }
    const std::size_t cls = ClassOf(size);
    if (cls < kClasses) {
        if (FreeNode* node = pool.large[cls]) {
            pool.large[cls] = node->next;
            return node;
        }
        return ::operator new(cls* kClassBytes);
    }
    return ::operator new(size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    FramePool& pool = Frames();
    if (size <= kSmallBytes) {
        Push(pool.small, frame);
        return;
    }
    const std::size_t cls = ClassOf(size);
    if (cls < kClasses) {
        Push(pool.large[cls], frame);
        return;
    }
    ::operator delete(frame);
}

void Routine::promise_type::unhandled_exception() noexcept {
    // Game code throws nothing by design; if something does, the routine ends and says why.
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        Console::Log(std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        Console::Log("routine ended by an exception");
    }
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

}  // namespace platform
