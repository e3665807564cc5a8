/*
 * Renders voices into a buffer of float samples. For each sample, Add works out the current pitch,
 * reads the wave at a phase that runs from 0 to 1, shapes it with the envelope and adds it to what
 * the track already holds. Normalise and FadeEdges work on the finished sum, so they belong after
 * the last Add.
 */
#include "tools/soundgen/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace soundgen {

namespace {

constexpr double kTau = 2.0 * std::numbers::pi;

// Smooths the jump of a naive pulse over one sample either side, which removes most aliasing.
[[nodiscard]] double PolyBlep(double phase, double step) {
    // Just after the jump. At phase 0 the correction is -1, which brings the pulse's +1 to 0, the
    // middle of the jump; one step later it has shrunk to 0.
    if (phase < step) {
        const double t = phase / step;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - step) {
        const double t = (phase - 1.0) / step;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

[[nodiscard]] double Pulse(double phase, double step, double duty) {
    double value = phase < duty ? 1.0 : -1.0;
    value += PolyBlep(phase, step);
    // Shifts the phase so the falling edge lands on 0: with a duty of 0.3, phase 0.3 maps to 0.
    value -= PolyBlep(std::fmod(phase + 1.0 - duty, 1.0), step);
    // Centre a non-square pulse so it carries no DC.
    return value - (2.0 * duty - 1.0);
}

// The release is counted back from the end of the voice: with a duration of 0.2 and a release of
// 0.05, the fall is at half by 0.175 s.
[[nodiscard]] double Envelope(const Voice& v, double t) {
    const double rise = v.attack > 0.0 ? std::min(1.0, t / v.attack) : 1.0;
    const double fall = v.release > 0.0 ? std::clamp((v.duration - t) / v.release, 0.0, 1.0) : 1.0;
    const double decay = v.decay > 0.0 ? std::exp(-t / v.decay) : 1.0;
    return rise * fall * decay;
}

}  // namespace

double MidiToHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

float Noise::Next() {
    // xorshift32
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // Maps the 32-bit state onto -1 to 1. The state is never zero, where xorshift would stick,
    // because the constructor replaces a zero seed.
    return static_cast<float>(state_) / 2147483648.0f - 1.0f;
}

Track::Track(double seconds, bool loops)
    : samples_(static_cast<std::size_t>(std::lround(seconds * kSampleRate)), 0.0f), loops_(loops) {}

void Track::Add(const Voice& v, Noise& noise) {
    const auto first = static_cast<std::int64_t>(std::lround(v.start * kSampleRate));
    const auto count = static_cast<std::int64_t>(std::lround(v.duration * kSampleRate));
    const auto size = static_cast<std::int64_t>(samples_.size());
    if (size == 0) return;
    const double glideEnd = v.freqEnd > 0.0 ? v.freqEnd : v.freq;
    double phase = 0.0;
    double lowPassed = 0.0;
    for (std::int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double freq = v.freq * std::pow(glideEnd / v.freq, t / v.duration);
        if (v.vibratoHz > 0.0) freq *= std::pow(2.0, v.vibratoCents / 1200.0 * std::sin(kTau * v.vibratoHz * t));
        // Caps the pitch at half the sample rate, the highest a sampled signal can hold.
        const double step = std::min(freq / kSampleRate, 0.5);

        double value = 0.0;
        switch (v.wave) {
            case Wave::Sine: value = std::sin(kTau * phase); break;
            case Wave::Triangle: value = 4.0 * std::abs(phase - 0.5) - 1.0; break;
            case Wave::Pulse: value = Pulse(phase, step, v.duty); break;
            case Wave::NoiseLow:
            case Wave::NoiseHigh: {
                const double white = noise.Next();
                // One-pole low-pass whose cutoff is the voice's gliding frequency; what it removes
                // is the high-passed signal.
                lowPassed += (1.0 - std::exp(-kTau * step)) * (white - lowPassed);
                value = v.wave == Wave::NoiseLow ? lowPassed : white - lowPassed;
                break;
            }
        }
        // Summing steps keeps the wave continuous while the pitch glides or wavers.
        phase = std::fmod(phase + step, 1.0);

        std::int64_t at = first + i;
        if (loops_) {
            at %= size;
        } else if (at >= size) {
            break;
        }
        samples_[static_cast<std::size_t>(at)] += static_cast<float>(value * v.amp * Envelope(v, t));
    }
}

void Track::Normalise(float peak) {
    float largest = 0.0f;
    for (float s : samples_) largest = std::max(largest, std::abs(s));
    // A silent track stays silent instead of being divided by zero.
    if (largest == 0.0f) return;
    for (float& s : samples_) s *= peak / largest;
}

void Track::FadeEdges(double fadeIn, double fadeOut) {
    const auto size = samples_.size();
    const auto in = std::min(size, static_cast<std::size_t>(fadeIn * kSampleRate));
    const auto out = std::min(size, static_cast<std::size_t>(fadeOut * kSampleRate));
    for (std::size_t i = 0; i < in; ++i) samples_[i] *= static_cast<float>(i) / static_cast<float>(in);
    for (std::size_t i = 0; i < out; ++i) samples_[size - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
}

}  // namespace soundgen
