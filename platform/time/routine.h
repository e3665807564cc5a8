// Waiting routines as C++20 coroutines.
//
//   Routine Foo::CoBlink() {
//       for (;;) {
//           Toggle();
//           co_await WaitForSeconds{0.5f};
//       }
//   }
//   StartCoroutine(CoBlink());
//
// A routine belongs to the component that started it and is resumed by the World once per
// frame, after Update, when its wait is over. A wait always lasts at least until the next
// frame, and ends on the first frame at which its time has passed. Frames come from a
// recycling allocator, so a routine started in steady play allocates nothing new once as many
// have been alive at once before (or set aside with ReserveFrames).
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>

namespace platform {

class Component;

enum class WaitKind : std::uint8_t { NextFrame, GameTime, RealTime };

class [[nodiscard]] Routine {
public:
    struct promise_type {
        Component* owner = nullptr;
        std::uint64_t id = 0;
        double until = 0.0;
        std::int64_t frame = 0;  // frame at which the current wait began
        std::int32_t activeSlot = -1;
        WaitKind wait = WaitKind::NextFrame;
        bool executing = false;
        bool stopRequested = false;
        bool done = false;
        // The owner's routines, in start order.
        promise_type* ownerPrev = nullptr;
        promise_type* ownerNext = nullptr;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            done = true;
            return {};
        }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;

        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    // Sets aside memory for `frames` routines alive at once, so reaching that many asks the
    // heap for nothing more. Grows only; a level calls it at load with its expected peak.
    static void ReserveFrames(std::size_t frames);

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Hands the frame over to the scheduler.
    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_{};
};

// Names one started routine; stale handles are harmless to stop.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

namespace detail {
// Records the wait on the suspending routine; the World decides when it is over.
void BeginWait(Routine::Handle h, WaitKind kind, double seconds);
}  // namespace detail

// Waits `seconds` of scaled game time.
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::BeginWait(h, WaitKind::GameTime, seconds); }
    void await_resume() const noexcept {}
};

// Waits `seconds` of unscaled real time (unaffected by the time scale).
struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::BeginWait(h, WaitKind::RealTime, seconds); }
    void await_resume() const noexcept {}
};

// Waits for the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::BeginWait(h, WaitKind::NextFrame, 0.0); }
    void await_resume() const noexcept {}
};

}  // namespace platform
