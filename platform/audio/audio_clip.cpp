/*
 * Converts between WAV bytes and mono float clips. Decode walks the chunks in file order, must
 * meet the format before the data, and returns at the first data chunk; DecodeWav and ReadWav wrap
 * it and add the label that errors need. EncodeWav writes a fixed 44-byte header and then the
 * clipped samples, and WriteWav puts those bytes in a file.
 */
#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <string_view>

#include "platform/sys/file_bytes.h"

namespace platform {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// 32767 rather than 32768 both ways, so int16 -> float -> int16 is exact.
constexpr float kInt16Scale = 32767.0f;

// Little-endian: bytes 34 12 (hex) give 0x1234. There is no bounds check, so callers must have
// shown that at + 1 is inside b.
[[nodiscard]] std::uint16_t ReadU16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

[[nodiscard]] std::uint32_t ReadU32(std::span<const std::uint8_t> b, std::size_t at) {
    // Each byte is widened first; as an int, a top byte of 0x80 or more would be shifted into the
    // sign bit.
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

[[nodiscard]] bool TagIs(std::span<const std::uint8_t> b, std::size_t at, std::string_view tag) {
    // Reads tag.size() bytes from at without a bounds check; the callers guarantee them.
    return std::equal(tag.begin(), tag.end(), b.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char c, std::uint8_t byte) { return static_cast<std::uint8_t>(c) == byte; });
}

void PutTag(std::vector<std::uint8_t>& out, std::string_view tag) {
    for (char c : tag) out.push_back(static_cast<std::uint8_t>(c));
}

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xFF));
}

[[nodiscard]] float SampleAt(std::span<const std::uint8_t> b, std::size_t at) {
    const auto value = static_cast<std::int16_t>(ReadU16(b, at));
    // -32768 / 32767 falls just below -1, so that one value is raised to -1.
    return std::max(-1.0f, static_cast<float>(value) / kInt16Scale);
}

struct Format {
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 0;
};

[[nodiscard]] WavReadResult Fail(std::string_view why) { return {std::nullopt, std::string(why)}; }

// Errors come back without a prefix; the public entry points say whose they are.
[[nodiscard]] WavReadResult Decode(std::span<const std::uint8_t> bytes, std::string name) {
    // The 12 bytes are RIFF, a four-byte size that is not used, and WAVE; the first chunk follows
    // them.
    if (bytes.size() < 12 || !TagIs(bytes, 0, "RIFF") || !TagIs(bytes, 8, "WAVE"))
        return Fail("not a WAV file (no RIFF/WAVE header)");

    std::optional<Format> format;
    std::size_t at = 12;
    // A chunk is a four-byte tag, a four-byte size and the body; fewer than 8 bytes left over end
    // the walk.
    while (at + 8 <= bytes.size()) {
        const std::uint32_t size = ReadU32(bytes, at + 4);
        const std::size_t body = at + 8;
        // The loop condition keeps body within bytes.size(), so the subtraction can't wrap,
        // whereas body + size could where size_t is 32 bits wide.
        if (size > bytes.size() - body) return Fail("truncated file (a chunk runs past the end)");

        if (TagIs(bytes, at, "fmt ")) {
            // The last field read below ends at body + 16.
            if (size < 16) return Fail("format chunk too short");
            const std::uint16_t tag = ReadU16(bytes, body);
            if (tag != kFormatPcm && tag != kFormatExtensible) return Fail("unsupported encoding (only PCM is read)");
            format = Format{ReadU16(bytes, body + 2), ReadU32(bytes, body + 4), ReadU16(bytes, body + 14)};
            if (format->bitsPerSample != 16) return Fail("unsupported sample size (only 16-bit)");
            if (format->channels != 1 && format->channels != 2)
                return Fail("unsupported channel count (only mono or stereo)");
            // The rate is cast to int for AudioClip, so anything larger is refused.
            if (format->sampleRate == 0 || format->sampleRate > std::numeric_limits<int>::max())
                return Fail("invalid sample rate");
        } else if (TagIs(bytes, at, "data")) {
            // The channel count is needed to size a frame.
            if (!format) return Fail("data chunk before format chunk");
            const std::size_t frameBytes = 2u * format->channels;
            // Rounds down, dropping an incomplete last frame: 10 data bytes in stereo make 2
            // frames of 4 bytes.
            const std::size_t frames = size / frameBytes;
            std::vector<float> samples(frames);
            for (std::size_t i = 0; i < frames; ++i) {
                const std::size_t frame = body + i * frameBytes;
                samples[i] = format->channels == 1 ? SampleAt(bytes, frame)
                                                   : 0.5f * (SampleAt(bytes, frame) + SampleAt(bytes, frame + 2));
            }
            const auto rate = static_cast<int>(format->sampleRate);
            return {AudioClip(std::move(name), rate, std::move(samples)), {}};
        }
        // Chunks are padded to an even size.
        at = body + size + (size & 1u);
    }
    return Fail(format ? "truncated file (no data chunk)" : "truncated file (no format chunk)");
}

}  // namespace

AudioClip::AudioClip(std::string name, int sampleRate, std::vector<float> samples)
    : name_(std::move(name)), sampleRate_(sampleRate), samples_(std::move(samples)) {}

double AudioClip::length() const {
    if (sampleRate_ <= 0) return 0.0;
    return static_cast<double>(samples_.size()) / sampleRate_;
}

// An empty clip gives 0, and NaN samples are passed over because std::max keeps its first argument
// when the comparison is false.
float AudioClip::peak() const {
    float peak = 0.0f;
    for (float s : samples_) peak = std::max(peak, std::abs(s));
    return peak;
}

WavReadResult DecodeWav(std::span<const std::uint8_t> bytes, std::string name) {
    // Copied before name is moved into Decode.
    std::string label = name.empty() ? std::string("WAV data") : name;
    WavReadResult result = Decode(bytes, std::move(name));
    if (!result) result.error = label + ": " + result.error;
    return result;
}

WavReadResult ReadWav(const std::filesystem::path& path, std::string name) {
    const auto bytes = ReadFileBytes(path);
    if (!bytes) return Fail(path.string() + ": cannot open file");
    WavReadResult result = Decode(*bytes, name.empty() ? path.stem().string() : std::move(name));
    if (!result) result.error = path.string() + ": " + result.error;
    return result;
}

std::vector<std::uint8_t> EncodeWav(const AudioClip& clip) {
    const auto dataBytes = static_cast<std::uint32_t>(clip.frameCount() * 2);
    const auto rate = static_cast<std::uint32_t>(std::max(clip.sampleRate(), 0));
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // Counts what follows this field: the 44 header bytes less the first 8, plus the data.
    PutU32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, kFormatPcm);
    PutU16(out, 1);
    PutU32(out, rate);
    // Bytes per second, then bytes per frame, for one channel of 16 bits.
    PutU32(out, rate * 2);
    PutU16(out, 2);
    PutU16(out, 16);
    PutTag(out, "data");
    PutU32(out, dataBytes);
    for (float s : clip.samples()) {
        // std::clamp lets NaN through, and std::lround has no defined result for it.
        const float clipped = std::isnan(s) ? 0.0f : std::clamp(s, -1.0f, 1.0f);
        // Rounds to nearest: 0.5 becomes 16383.5 and is stored as 16384. The cast to unsigned
        // keeps the bit pattern of negative values.
        PutU16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(clipped * kInt16Scale))));
    }
    return out;
}

std::optional<std::string> WriteWav(const std::filesystem::path& path, const AudioClip& clip) {
    const std::vector<std::uint8_t> bytes = EncodeWav(clip);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return path.string() + ": cannot open for writing";
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) return path.string() + ": write failed";
    return std::nullopt;
}

}  // namespace platform
