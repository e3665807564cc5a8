// The sounds the generator writes at build time, read back the way the game reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/clip_library.h"

namespace platform {
namespace {

// Length limits in seconds, both ends included. The name is also the file name under Sounds/.
struct SoundCase {
    const char* name;
    double minSeconds;
    double maxSeconds;
};

constexpr SoundCase kSounds[] = {
    {"Music", 16.0, 24.0}, {"Dead1", 0.15, 0.3},  {"Dead2", 0.15, 0.3}, {"Dead3", 0.15, 0.3}, {"Portal", 0.2, 0.45},
    {"Fire", 0.05, 0.12},  {"Click", 0.03, 0.08}, {"Win", 0.9, 1.5},    {"Lose", 0.9, 1.5},   {"Coin", 0.15, 0.35},
};

class GeneratedSounds : public ::testing::Test {
protected:
    // The library's root is shared by the whole process, so each test sets the default itself and
    // does not rely on what an earlier test left behind.
    GeneratedSounds() { ClipLibrary::SetRoot(ClipLibrary::DefaultRoot()); }

    static std::shared_ptr<const AudioClip> Load(const std::string& name) {
        return ClipLibrary::Load("Sounds/" + name);
    }
};

TEST_F(GeneratedSounds, EachLoadsWithSaneLengthLevelAndQuietEdges) {
    for (const SoundCase& sound : kSounds) {
        // Adds the sound's name to any failure below, which would otherwise not tell which pass of
        // the loop it came from.
        SCOPED_TRACE(sound.name);
        const auto clip = Load(sound.name);
        // A missing sound ends the whole test here, so the sounds listed after it go unchecked in
        // that run.
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->sampleRate(), 44100);
        EXPECT_GE(clip->length(), sound.minSeconds);
        EXPECT_LE(clip->length(), sound.maxSeconds);
        // Strictly below full scale, so no sample sits at the limit.
        EXPECT_LT(clip->peak(), 1.0f);
        EXPECT_GT(clip->peak(), 0.1f) << "audible";
        // A sound that starts or ends away from zero clicks.
        EXPECT_LT(std::abs(clip->samples().front()), 0.01f);
        EXPECT_LT(std::abs(clip->samples().back()), 0.01f);
    }
}

TEST_F(GeneratedSounds, MusicLoopsWithoutAJumpAtModerateLevel) {
    const auto music = Load("Music");
    ASSERT_NE(music, nullptr);
    const auto s = music->samples();
    EXPECT_NEAR(music->peak(), 0.5f, 0.1f);
    // When looping, the last sample is followed by the first, so their difference is the jump
    // heard at the seam.
    EXPECT_LT(std::abs(s.front() - s.back()), 0.05f);
}

TEST_F(GeneratedSounds, HitSoundsDiffer) {
    const auto a = Load("Dead1");
    const auto b = Load("Dead2");
    const auto c = Load("Dead3");
    ASSERT_TRUE(a && b && c);
    const auto same = [](const AudioClip& x, const AudioClip& y) {
        // Giving both ends of both ranges makes clips of different lengths count as different,
        // without reading past the shorter one.
        return std::equal(x.samples().begin(), x.samples().end(), y.samples().begin(), y.samples().end());
    };
    EXPECT_FALSE(same(*a, *b));
    EXPECT_FALSE(same(*b, *c));
    EXPECT_FALSE(same(*a, *c));
}

}  // namespace
}  // namespace platform
