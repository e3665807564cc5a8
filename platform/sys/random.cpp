/*
 * Generates repeatable random numbers and shapes them into ranges, points and colours. A seed is
 * expanded into four state words, which NextU64 steps; fractions feed the float ranges, and those
 * feed the vectors and colours. The same seed and order of calls give the same results, so an
 * extra or missing draw shifts what follows.
 */
#include "platform/sys/random.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

constexpr uint64_t SplitMix64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

constexpr uint64_t RotateLeft(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// Computed in double so every platform rounds the same way; t == 1 lands exactly on b.
float Lerp(float a, float b, float t) {
    if (t >= 1.f) return b;
    const auto result = static_cast<float>(a + (static_cast<double>(b) - a) * t);
    return std::clamp(result, std::min(a, b), std::max(a, b));
}

}  // namespace

Color HsvToRgb(float hue, float saturation, float value) {
    // A non-finite hue would make the sector cast undefined; treat it as red.
    const float h = std::isfinite(hue) ? (hue - std::floor(hue)) * 6.f : 0.f;
    // A tiny negative hue can round to a full turn, making h 6; the cap keeps it in sector 5,
    // where f = 1 gives red again.
    const int sector = std::min(static_cast<int>(h), 5);
    const float f = h - static_cast<float>(sector);
    const float p = value * (1.f - saturation);
    const float q = value * (1.f - saturation * f);
    const float t = value * (1.f - saturation * (1.f - f));
    switch (sector) {
        case 0: return {value, t, p, 1.f};
        case 1: return {q, value, p, 1.f};
        case 2: return {p, value, t, 1.f};
        case 3: return {p, q, value, 1.f};
        case 4: return {t, p, value, 1.f};
        default: return {value, p, q, 1.f};
    }
}

void RandomState::Seed(uint64_t seed) {
    // The mix maps distinct states to distinct words, so at most one word is zero, even for seed
    // 0; an all-zero state would yield zeros forever.
    for (uint64_t& word : s_) word = SplitMix64(seed);
}

uint64_t RandomState::NextU64() {
    // The result and t must both read s_[1] before the steps below change it.
    const uint64_t result = RotateLeft(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = RotateLeft(s_[3], 45);
    return result;
}

int RandomState::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto span = static_cast<uint32_t>(int64_t{maxExclusive} - minInclusive);
    // Lemire's multiply-and-reject: unbiased, and usually a single draw.
    uint64_t m = uint64_t{NextU32()} * span;
    // The costly remainder is needed only here, since threshold is below span. Range(3, 8) has
    // span 5 and threshold 1; a draw of 2^31 gives m >> 32 = 2, hence 5.
    if (static_cast<uint32_t>(m) < span) {
        const uint32_t threshold = (0u - span) % span;
        while (static_cast<uint32_t>(m) < threshold) m = uint64_t{NextU32()} * span;
    }
    return static_cast<int>(int64_t{minInclusive} + static_cast<int64_t>(m >> 32));
}

float RandomState::Range(float min, float max) { return Lerp(min, max, Value()); }

float RandomState::Value() {
    // 24 bits fill a float's mantissa; dividing by 2^24 - 1 reaches 1 exactly.
    return static_cast<float>(NextU32() >> 8) / 16777215.f;
}

Vec3 RandomState::InsideUnitSphere() {
    for (;;) {
        const Vec3 p{Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f)};
        if (glm::dot(p, p) <= 1.f) return p;
    }
}

Vec2 RandomState::InsideUnitCircle() {
    for (;;) {
        const Vec2 p{Range(-1.f, 1.f), Range(-1.f, 1.f)};
        if (glm::dot(p, p) <= 1.f) return p;
    }
}

Vec2 RandomState::OnUnitCircle() {
    // Rejection instead of sin/cos: the square root is exactly rounded everywhere, trig is not.
    for (;;) {
        const Vec2 p{Range(-1.f, 1.f), Range(-1.f, 1.f)};
        const float lengthSquared = glm::dot(p, p);
        // The lower bound avoids dividing by zero or by a length dominated by rounding.
        if (lengthSquared <= 1.f && lengthSquared > 1e-6f) return p / std::sqrt(lengthSquared);
    }
}

Color RandomState::ColorHSV(float hueMin, float hueMax, float saturationMin, float saturationMax, float valueMin,
                            float valueMax) {
    // Separate statements fix the draw order; as call arguments it would be unspecified.
    const float h = Range(hueMin, hueMax);
    const float s = Range(saturationMin, saturationMax);
    const float v = Range(valueMin, valueMax);
    return HsvToRgb(h, s, v);
}

RandomState& Random::State() {
    static RandomState state;
    return state;
}

}  // namespace platform
