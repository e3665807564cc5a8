// One seeded random source with its own generator and range mapping, so a seed gives the
// same sequence with every compiler and standard library (std distributions do not).
#pragma once

#include <array>
#include <cstdint>

#include "platform/math/types.h"

namespace platform {

// HSV to RGB, all components 0..1 (hue wraps), alpha 1.
[[nodiscard]] Color HsvToRgb(float hue, float saturation, float value);

// xoshiro256** seeded through splitmix64.
class RandomState {
public:
    explicit RandomState(uint64_t seed = 0) { Seed(seed); }

    void Seed(uint64_t seed);

    [[nodiscard]] uint64_t NextU64();
    [[nodiscard]] uint32_t NextU32() { return static_cast<uint32_t>(NextU64() >> 32); }

    // Uniform in [minInclusive, maxExclusive); minInclusive when the range is empty.
    [[nodiscard]] int Range(int minInclusive, int maxExclusive);
    // Uniform between the two, both ends included; the order of the bounds does not matter.
    [[nodiscard]] float Range(float min, float max);
    // Uniform in [0, 1], both ends included.
    [[nodiscard]] float Value();
    [[nodiscard]] Vec3 InsideUnitSphere();
    [[nodiscard]] Vec2 InsideUnitCircle();
    [[nodiscard]] Vec2 OnUnitCircle();
    // Hue, then saturation, then value drawn uniformly within their bounds; alpha 1.
    [[nodiscard]] Color ColorHSV(float hueMin = 0.f, float hueMax = 1.f, float saturationMin = 0.f,
                                 float saturationMax = 1.f, float valueMin = 0.f, float valueMax = 1.f);

    friend bool operator==(const RandomState&, const RandomState&) = default;

private:
    std::array<uint64_t, 4> s_{};
};

// The process-wide generator game code draws from; seed 0 until Seed is called.
// Main thread only.
class Random {
public:
    Random() = delete;

    static void Seed(uint64_t seed) { State().Seed(seed); }
    [[nodiscard]] static int Range(int minInclusive, int maxExclusive) {
        return State().Range(minInclusive, maxExclusive);
    }
    [[nodiscard]] static float Range(float min, float max) { return State().Range(min, max); }
    [[nodiscard]] static float Value() { return State().Value(); }
    [[nodiscard]] static Vec3 InsideUnitSphere() { return State().InsideUnitSphere(); }
    [[nodiscard]] static Vec2 InsideUnitCircle() { return State().InsideUnitCircle(); }
    [[nodiscard]] static Vec2 OnUnitCircle() { return State().OnUnitCircle(); }
    [[nodiscard]] static Color ColorHSV(float hueMin = 0.f, float hueMax = 1.f, float saturationMin = 0.f,
                                        float saturationMax = 1.f, float valueMin = 0.f, float valueMax = 1.f) {
        return State().ColorHSV(hueMin, hueMax, saturationMin, saturationMax, valueMin, valueMax);
    }

    // The shared state itself, e.g. to save and restore it around a replay.
    [[nodiscard]] static RandomState& State();
};

}  // namespace platform
