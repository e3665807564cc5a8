/*
 * Turns display settings into a frame length, bounds measured frame times, works out how long to
 * sleep and sums up what frames cost. In a host frame the clamp serves the step, the interval and
 * Wait serve the sleep, and Add records the result.
 */
#include "platform/host/desktop/frame_pacing.h"

#include <algorithm>
#include <cmath>

namespace platform {

double FrameInterval(const DisplayState& display) {
    const double refresh = display.refreshRate > 0 ? display.refreshRate : 60.0;
    // Vertical sync wins over targetFrameRate: a count of 2 at 60 Hz gives 1/30 s.
    if (display.vSyncCount > 0) return display.vSyncCount / refresh;
    if (display.targetFrameRate > 0) return 1.0 / display.targetFrameRate;
    return 1.0 / refresh;
}

double ClampFrameSeconds(double seconds) {
    // Written as a negation so that NaN gives 0 too.
    if (!(seconds > 0.0)) return 0.0;
    return std::min(seconds, kMaxFrameSeconds);
}

double FramePacer::Wait(double now, double interval) {
    if (!(interval > 0.0) || !std::isfinite(interval)) {
        due_ = now;
        return 0.0;
    }
    if (due_ < 0.0) due_ = now;
    // With due_ at 1.00, an interval of 0.02 and now at 1.015, due_ becomes 1.02 and the sleep is
    // 0.005.
    due_ += interval;
    if (now > due_ + interval) due_ = now;                  // far behind: no catching up
    else if (due_ > now + interval) due_ = now + interval;  // the rate went up
    return std::max(0.0, due_ - now);
}

FrameStats::FrameStats() : bins_(kBins, 0) {}

void FrameStats::Add(double work, double whole) {
    // A clock that went backwards (or NaN) counts as no time.
    if (!(work > 0.0)) work = 0.0;
    if (!(whole > work)) whole = work;
    const double bin = std::floor(work / kBinSeconds);
    // Capped before the cast, as a huge or infinite value would not fit the integer.
    bins_[static_cast<std::size_t>(std::min(bin, static_cast<double>(kBins - 1)))] += 1;
    ++frames_;
    work_ += work;
    whole_ += whole;
}

FrameStats::Summary FrameStats::Summarise() const {
    Summary s;
    s.frames = frames_;
    s.seconds = whole_;
    if (frames_ == 0) return s;
    const double n = static_cast<double>(frames_);
    if (whole_ > 0.0) s.framesPerSecond = n / whole_;
    s.meanWorkMs = work_ / n * 1e3;
    if (work_ > 0.0) s.unpacedFramesPerSecond = n / work_;
    // The smallest bin by which 95% of the frames are done.
    const auto need = static_cast<std::int64_t>(std::ceil(0.95 * n));
    // For 10 frames need is 10, the ceiling of 9.5; for one frame it is 1, so empty leading bins
    // cannot satisfy it.
    std::int64_t seen = 0;
    for (int i = 0; i < kBins; ++i) {
        seen += bins_[static_cast<std::size_t>(i)];
        if (seen >= need) {
            s.p95WorkMs = (i + 1) * kBinSeconds * 1e3;
            break;
        }
    }
    return s;
}

}  // namespace platform
