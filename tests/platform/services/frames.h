// Drives a MainThreadQueue the way a host's frame loop does: one drain per frame, host time
// advancing by a fixed frame time.
#pragma once

#include <cstdint>

#include "platform/services/main_thread_queue.h"

namespace platform::testing {

class Frames {
public:
    explicit Frames(MainThreadQueue& queue, double frameSeconds = 1.0 / 60.0)
        : queue_(queue), frameSeconds_(frameSeconds) {}

    void Step(int count = 1) {
        for (int i = 0; i < count; ++i) {
            now_ += frameSeconds_;
            ++frame_;
            queue_.Drain(now_);
        }
    }
    // Steps until `done()` holds; false if it did not within `maxFrames`.
    template <class Done>
    bool StepUntil(Done&& done, int maxFrames = 10'000) {
        for (int i = 0; i < maxFrames && !done(); ++i) Step();
        return done();
    }

    [[nodiscard]] double now() const { return now_; }
    [[nodiscard]] std::int64_t frame() const { return frame_; }

private:
    MainThreadQueue& queue_;
    double frameSeconds_;
    double now_ = 0.0;
    std::int64_t frame_ = 0;
};

}  // namespace platform::testing
