// A decoded sound and the 16-bit PCM WAV format the game ships its sounds in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Mono float PCM, nominally within -1..1.
class AudioClip {
public:
    AudioClip() = default;
    AudioClip(std::string name, int sampleRate, std::vector<float> samples);

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] int sampleRate() const { return sampleRate_; }
    [[nodiscard]] std::span<const float> samples() const { return samples_; }
    [[nodiscard]] std::size_t frameCount() const { return samples_.size(); }
    [[nodiscard]] bool empty() const { return samples_.empty(); }
    // Seconds; 0 for a clip without a usable sample rate.
    [[nodiscard]] double length() const;
    // Largest absolute sample value.
    [[nodiscard]] float peak() const;

private:
    std::string name_;
    int sampleRate_ = 0;
    std::vector<float> samples_;
};

// Either a clip or the reason there is none.
struct WavReadResult {
    std::optional<AudioClip> clip;
    std::string error;

    [[nodiscard]] explicit operator bool() const { return clip.has_value(); }
};

// Accepts 16-bit PCM, mono or stereo (stereo is averaged to mono).
[[nodiscard]] WavReadResult DecodeWav(std::span<const std::uint8_t> bytes, std::string name);
// The clip is named `name`, or the file's stem if that is empty.
[[nodiscard]] WavReadResult ReadWav(const std::filesystem::path& path, std::string name = {});

// 16-bit mono PCM; samples beyond -1..1 are clipped.
[[nodiscard]] std::vector<std::uint8_t> EncodeWav(const AudioClip& clip);
// The error, if writing failed.
[[nodiscard]] std::optional<std::string> WriteWav(const std::filesystem::path& path, const AudioClip& clip);

}  // namespace platform
