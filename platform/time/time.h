// Game time and real time, as the frame loop sees them.
//
// Game time is scaled by the time scale; real time is not. The headless host never reads the
// wall clock: it advances both by its fixed frame time, so every run is repeatable.
#pragma once

#include <cstdint>

namespace platform {

struct TimeState {
    double time = 0.0;          // scaled game time since start
    double unscaledTime = 0.0;  // real time since start
    double deltaTime = 0.0;     // scaled duration of this frame
    double unscaledDeltaTime = 0.0;
    double fixedTime = 0.0;  // game time of the last fixed step
    double fixedAccumulator = 0.0;
    double timeScale = 1.0;
    double fixedDeltaTime = 0.02;
    double maximumDeltaTime = 1.0 / 3.0;  // a hitch never runs more fixed steps than this covers
    std::int64_t frameCount = 0;
    bool inFixedStep = false;
};

// Static view of the current World's time, for game code.
class Time {
public:
    [[nodiscard]] static float deltaTime();  // fixedDeltaTime inside FixedUpdate
    [[nodiscard]] static float time();
    [[nodiscard]] static double timeAsDouble();
    [[nodiscard]] static float unscaledDeltaTime();
    [[nodiscard]] static float unscaledTime();
    [[nodiscard]] static float realtimeSinceStartup();
    [[nodiscard]] static float fixedDeltaTime();
    [[nodiscard]] static float timeScale();
    static void SetTimeScale(float scale);
    [[nodiscard]] static std::int64_t frameCount();
};

}  // namespace platform
