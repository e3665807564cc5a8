// Per-frame figures for benchmarks that time one simulated second (60 frames) per iteration:
// mean and p95 frame time, allocations per frame and a result checksum, as counters.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "support/allocation_counter.h"

namespace bench {

inline constexpr int kFramesPerSecond = 60;
inline constexpr double kFrame = 1.0 / kFramesPerSecond;

class FrameStats {
public:
    FrameStats() { frames_.reserve(1 << 16); }

    // Times one frame, counting its allocations.
    template <class F>
    void Frame(F&& frame) {
        const std::size_t allocations = alloc_count::Allocations();
        const auto start = std::chrono::steady_clock::now();
        frame();
        const auto end = std::chrono::steady_clock::now();
        allocations_ += alloc_count::Allocations() - allocations;
        frames_.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }

    // Mean and p95 in microseconds; `perObject` divides both for a per-object figure too.
    void Publish(benchmark::State& state, double checksum, double perObject = 0.0) {
        if (frames_.empty()) return;
        double sum = 0.0;
        for (double f : frames_) sum += f;
        const double mean = sum / static_cast<double>(frames_.size());
        std::vector<double> sorted = frames_;
        const auto k = static_cast<std::ptrdiff_t>(0.95 * static_cast<double>(sorted.size() - 1));
        std::nth_element(sorted.begin(), sorted.begin() + k, sorted.end());
        const double p95 = sorted[static_cast<std::size_t>(k)];
        state.counters["mean_us"] = mean;
        state.counters["p95_us"] = p95;
        state.counters["allocs_per_frame"] = static_cast<double>(allocations_) / static_cast<double>(frames_.size());
        state.counters["checksum"] = checksum;
        if (perObject > 0.0) state.counters["us_per_obj"] = mean / perObject;
    }

private:
    std::vector<double> frames_;
    std::size_t allocations_ = 0;
};

}  // namespace bench
