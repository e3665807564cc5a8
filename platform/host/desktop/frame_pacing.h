// How long a desktop frame lasts: the display settings ask for a rate, the host sleeps to it.
#pragma once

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

}  // namespace platform
