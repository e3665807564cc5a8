// Just enough synthesis for the game's sounds: glided oscillators and filtered
// noise with envelopes, summed into a fixed-length buffer.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace soundgen {

inline constexpr int kSampleRate = 44100;

enum class Wave {
    Sine,
    Triangle,
    Pulse,      // band-limited; `duty` sets the width, 0.5 is a square
    NoiseLow,   // `freq` is the low-pass cutoff
    NoiseHigh,  // `freq` is the high-pass cutoff
};

[[nodiscard]] double MidiToHz(int note);

struct Voice {
    double start = 0.0;     // seconds
    double duration = 0.1;  // including the release, so the voice is silent by then
    Wave wave = Wave::Sine;
    double freq = 440.0;
    double freqEnd = 0.0;  // exponential glide towards this; 0 keeps `freq`
    float amp = 0.5f;
    double attack = 0.004;
    double release = 0.02;
    double decay = 0.0;  // exponential decay time constant; 0 sustains
    double duty = 0.5;
    double vibratoHz = 0.0;
    double vibratoCents = 0.0;
};

// Deterministic white noise: same seed, same sound.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1u) {}
    [[nodiscard]] float Next();

private:
    std::uint32_t state_;
};

class Track {
public:
    // A looping track wraps voices that run past the end back to the start, so
    // the loop point sounds like any other bar line.
    Track(double seconds, bool loops);

    void Add(const Voice& voice, Noise& noise);
    [[nodiscard]] std::span<const float> samples() const { return samples_; }

    // Scales so the largest magnitude is `peak`.
    void Normalise(float peak);
    // Short linear ramps that pin the first and last samples to silence.
    void FadeEdges(double fadeIn, double fadeOut);

    [[nodiscard]] std::vector<float> Take() && { return std::move(samples_); }

private:
    std::vector<float> samples_;
    bool loops_;
};

}  // namespace soundgen
