/*
 * Checks AudioClip's length and the WAV reader and writer around it. Good data makes a round trip
 * through the writer and back, in memory or through a file in a temporary directory. Hand-built
 * bytes cover input such as stereo, extra chunks and unsupported formats. A read gives a result
 * that tests true when it holds a clip and otherwise carries an error text, so the tests assert
 * the result before they touch the clip.
 */
#include "platform/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/temp_dir.h"

namespace platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// WAV numbers are little-endian, so the low byte goes first: 0x1234 becomes 34 12.
void Put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// The low half goes first as well: 0x12345678 becomes 78 56 34 12.
void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, static_cast<std::uint16_t>(v & 0xFFFF));
    Put16(b, static_cast<std::uint16_t>(v >> 16));
}
// Writes the characters alone, with no length and no terminator. A zero byte inside the view is
// written like any other.
void PutTag(Bytes& b, std::string_view tag) {
    for (char c : tag) b.push_back(static_cast<std::uint8_t>(c));
}

// The defaults describe plain 16-bit mono PCM, so a test names just the fields it varies.
// Designated initialisers must follow the order of declaration, which is why samples come before
// oddChunkFirst in the calls.
struct WavSpec {
    std::uint16_t formatTag = 1;
    std::uint16_t channels = 1;
    std::uint16_t bits = 16;
    std::uint32_t rate = 22050;
    std::vector<std::int16_t> samples;  // interleaved
    bool oddChunkFirst = false;         // an odd-sized chunk the reader must skip, padding included
};

// Written by hand, independently of EncodeWav, so reader faults are not mirrored by the writer.
Bytes MakeWav(const WavSpec& spec) {
    Bytes body;
    PutTag(body, "WAVE");
    if (spec.oddChunkFirst) {
        PutTag(body, "LIST");
        // The size says 3 but four bytes follow: RIFF pads odd chunks to an even length and leaves
        // the pad out of the size. A reader that skipped just 3 bytes would look for the next tag
        // one byte early.
        Put32(body, 3);
        PutTag(body, std::string_view("abc\0", 4));
    }
    PutTag(body, "fmt ");
    Put32(body, 16);
    Put16(body, spec.formatTag);
    Put16(body, spec.channels);
    Put32(body, spec.rate);
    // Bytes per second; the defaults give 22050 * 1 * 16 / 8 = 44100.
    Put32(body, spec.rate * spec.channels * spec.bits / 8);
    // Bytes per frame over all channels, 4 for 16-bit stereo.
    Put16(body, static_cast<std::uint16_t>(spec.channels * spec.bits / 8));
    Put16(body, spec.bits);
    PutTag(body, "data");
    // Samples take two bytes each whatever the bits field says, so the 32-bit case passes two
    // zeros to fill one frame.
    Put32(body, static_cast<std::uint32_t>(spec.samples.size() * 2));
    for (std::int16_t s : spec.samples) Put16(body, static_cast<std::uint16_t>(s));
    // The body comes first because the RIFF size counts what follows the size field, "WAVE"
    // included, and is known only once the body is complete.
    Bytes out;
    PutTag(out, "RIFF");
    Put32(out, static_cast<std::uint32_t>(body.size()));
    for (std::uint8_t byte : body) out.push_back(byte);
    return out;
}

TEST(AudioClip, LengthIsFramesOverRate) {
    EXPECT_DOUBLE_EQ(AudioClip("a", 8000, std::vector<float>(4000)).length(), 0.5);
    // A zero rate gives length 0 instead of a division by zero.
    EXPECT_DOUBLE_EQ(AudioClip("bad rate", 0, std::vector<float>(10)).length(), 0.0);
}

TEST(Wav, RoundTripKeepsRateNameAndSamplesToSixteenBits) {
    // The last two values lie outside -1 to 1 and must come back as 1 and -1, not wrapped round.
    const std::vector<float> samples{0.0f, 1.0f, -1.0f, 0.5f, -0.25f, 0.123f, 1.5f, -3.0f};
    const AudioClip clip("Beep", 44100, samples);
    const WavReadResult read = DecodeWav(EncodeWav(clip), "Beep");
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.clip->name(), "Beep");
    EXPECT_EQ(read.clip->sampleRate(), 44100);
    ASSERT_EQ(read.clip->frameCount(), samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const float expected = std::clamp(samples[i], -1.0f, 1.0f);
        // Half a 16-bit step is the most that rounding to the nearest value can lose. 0.123 *
        // 32767 is about 4030.34 and is stored as 4030; cutting off fractions could miss by nearly
        // a whole step.
        EXPECT_NEAR(read.clip->samples()[i], expected, 0.5f / 32767.0f) << "sample " << i;
    }
}

TEST(Wav, FileRoundTripNamesClipAfterFile) {
    const testing::TempDir dir;
    const auto path = dir.path() / "Tone.wav";
    // The clip's own name must not come back: the reader takes "Tone" from the file name, without
    // its extension.
    const AudioClip clip("ignored", 11025, {0.25f, -0.25f, 0.75f});
    ASSERT_EQ(WriteWav(path, clip), std::nullopt);
    const WavReadResult read = ReadWav(path);
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.clip->name(), "Tone");
    EXPECT_EQ(read.clip->sampleRate(), 11025);
    EXPECT_NEAR(read.clip->samples()[2], 0.75f, 1e-4f);
}

TEST(Wav, StereoIsAveragedAndUnknownChunksAreSkipped) {
    // Six interleaved samples make three frames. The averages are (32767 - 32767) / 2 = 0, then
    // 16384 of about 32768 = 0.5, then (0 + 32767) / 2, again about 0.5.
    const WavReadResult read = DecodeWav(
        MakeWav({.channels = 2, .samples = {32767, -32767, 16384, 16384, 0, 32767}, .oddChunkFirst = true}), "stereo");
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.clip->sampleRate(), 22050);
    ASSERT_EQ(read.clip->frameCount(), 3u);
    EXPECT_NEAR(read.clip->samples()[0], 0.0f, 1e-4f);
    EXPECT_NEAR(read.clip->samples()[1], 0.5f, 1e-4f);
    EXPECT_NEAR(read.clip->samples()[2], 0.5f, 1e-4f);
}

TEST(Wav, MostNegativeSampleReadsAsMinusOne) {
    // The negative side of 16-bit audio reaches one step further than the positive side. Dividing
    // by 32767 alone would give about -1.00003, outside the range of a sample.
    const WavReadResult read = DecodeWav(MakeWav({.samples = {-32768}}), "min");
    ASSERT_TRUE(read) << read.error;
    EXPECT_FLOAT_EQ(read.clip->samples()[0], -1.0f);
}

TEST(Wav, BadInputIsRejectedWithAReason) {
    const Bytes good = EncodeWav(AudioClip("x", 8000, std::vector<float>(100, 0.1f)));
    // Keeps the first n bytes of a good file. With a 16-byte format chunk in front, 12 ends after
    // "WAVE", 30 falls inside that chunk and 36 ends just behind it.
    const auto cut = [&](std::size_t n) { return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)); };
    Bytes notRiff = good;
    notRiff[0] = 'X';
    // The reason is a fragment that the error must contain, not the whole text. The text case is
    // 13 bytes long, more than the 12 of a RIFF header, so its content and not its length must get
    // it refused.
    const struct {
        const char* label;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "not a WAV"},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}, "not a WAV"},
        {"wrong magic", notRiff, "not a WAV"},
        {"header only", cut(12), "truncated"},
        {"inside format chunk", cut(30), "truncated"},
        {"no data chunk", cut(36), "truncated"},
        {"inside data", cut(good.size() - 1), "truncated"},
        {"8-bit", MakeWav({.bits = 8, .samples = {0}}), "16-bit"},
        {"float", MakeWav({.formatTag = 3, .bits = 32, .samples = {0, 0}}), "PCM"},
        {"three channels", MakeWav({.channels = 3, .samples = {0, 0, 0}}), "channel"},
        {"zero rate", MakeWav({.rate = 0, .samples = {0}}), "sample rate"},
    };
    for (const auto& c : cases) {
        const WavReadResult read = DecodeWav(c.bytes, "Sounds/Bad");
        EXPECT_FALSE(read) << c.label;
        EXPECT_NE(read.error.find("Sounds/Bad"), std::string::npos) << c.label << ": " << read.error;
        EXPECT_NE(read.error.find(c.reason), std::string::npos) << c.label << ": " << read.error;
    }
}

TEST(Wav, MissingFileErrorNamesThePath) {
    const testing::TempDir dir;
    const auto path = dir.path() / "Nope.wav";
    const WavReadResult read = ReadWav(path);
    EXPECT_FALSE(read);
    EXPECT_NE(read.error.find(path.string()), std::string::npos) << read.error;
    // The writer does not create missing parent folders; it returns an error.
    EXPECT_NE(WriteWav(dir.path() / "no-such-dir" / "x.wav", AudioClip("x", 8000, {0.0f})), std::nullopt);
    // A folder by the clip's name opens as a stream but is no file (a fuzzed scene found it).
    std::filesystem::create_directory(dir.path() / "Folder.wav");
    EXPECT_FALSE(ReadWav(dir.path() / "Folder.wav"));
}

}  // namespace
}  // namespace platform
