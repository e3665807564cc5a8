// How long a desktop frame lasts: the display settings ask for a rate, the host sleeps to it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/display/display.h"

namespace platform {

// Real time per step is capped, so a stall (a dragged window, a debugger) is not one leap.
inline constexpr double kMaxFrameSeconds = 0.1;

// Seconds per frame the settings ask for: vSyncCount refreshes when vertical sync is on, else
// one over targetFrameRate, else (the default, -1) one refresh.
[[nodiscard]] double FrameInterval(const DisplayState& display);

// 0 .. kMaxFrameSeconds; a clock that went backwards counts as 0.
[[nodiscard]] double ClampFrameSeconds(double seconds);

// Frame starts on a steady grid: each frame is due one interval after the last was due, so
// short sleeps do not add up to a slower rate. A frame late by more than an interval starts
// the grid afresh instead of rushing to catch up.
class FramePacer {
public:
    // Seconds to sleep, at time `now`, before the next frame may start.
    [[nodiscard]] double Wait(double now, double interval);

private:
    double due_ = -1.0;
};

// What frames cost (`throng window --stats`). Work times go into a histogram fixed at
// construction, so recording a frame never allocates however long the run; the 95th
// percentile is read from it to within one bin.
class FrameStats {
public:
    static constexpr double kBinSeconds = 1e-5;
    static constexpr int kBins = 100'000;  // up to a second; slower frames share the last bin

    FrameStats();
    // One frame: `work` seconds of it were work (everything but the pacing sleep), `whole`
    // seconds from its start to the next frame's.
    void Add(double work, double whole);

    struct Summary {
        std::int64_t frames = 0;
        double seconds = 0.0;          // wall time the frames took, sleeps included
        double framesPerSecond = 0.0;  // as drawn
        double meanWorkMs = 0.0;
        double p95WorkMs = 0.0;  // upper edge of the bin that holds it
        // The rate with no sleep between frames, from the mean work time.
        double unpacedFramesPerSecond = 0.0;
    };
    [[nodiscard]] Summary Summarise() const;

private:
    std::vector<std::uint32_t> bins_;
    std::int64_t frames_ = 0;
    double work_ = 0.0;
    double whole_ = 0.0;
};

}  // namespace platform
