#include "platform/host/desktop/frame_pacing.h"

#include <algorithm>
#include <cmath>

namespace platform {

double FrameInterval(const DisplayState& display) {
    const double refresh = display.refreshRate > 0 ? display.refreshRate : 60.0;
    if (display.vSyncCount > 0) return display.vSyncCount / refresh;
    if (display.targetFrameRate > 0) return 1.0 / display.targetFrameRate;
    return 1.0 / refresh;
}

double ClampFrameSeconds(double seconds) {
    if (!(seconds > 0.0)) return 0.0;
    return std::min(seconds, kMaxFrameSeconds);
}

double FramePacer::Wait(double now, double interval) {
    if (!(interval > 0.0) || !std::isfinite(interval)) {
        due_ = now;
        return 0.0;
    }
    if (due_ < 0.0) due_ = now;
    due_ += interval;
    if (now > due_ + interval) due_ = now;                           // far behind: no catching up
    else if (due_ > now + interval) due_ = now + interval;           // the rate went up
    return std::max(0.0, due_ - now);
}

}  // namespace platform
