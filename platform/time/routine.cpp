#include "platform/time/routine.h"

#include <array>
#include <exception>
#include <new>
#include <string>

#include "platform/sys/console.h"

namespace platform {

namespace {
// Frames are recycled by size class (64-byte steps), so restarting a routine in steady play
// reuses memory instead of asking the heap. Main thread only, like everything that runs them.
constexpr std::size_t kClassBytes = 64;
constexpr std::size_t kClasses = 32;
struct FreeNode {
    FreeNode* next;
};
std::array<FreeNode*, kClasses>& FreeLists() {
    static std::array<FreeNode*, kClasses> lists{};
    return lists;
}
std::size_t ClassOf(std::size_t size) { return (size + kClassBytes - 1) / kClassBytes; }
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t cls = ClassOf(size);
    if (cls < kClasses) {
        auto& head = FreeLists()[cls];
        if (head) {
            FreeNode* node = head;
            head = node->next;
            return node;
        }
        return ::operator new(cls* kClassBytes);
    }
    return ::operator new(size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    const std::size_t cls = ClassOf(size);
    if (cls < kClasses) {
        auto* node = static_cast<FreeNode*>(frame);
        node->next = FreeLists()[cls];
        FreeLists()[cls] = node;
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
