/*
 * Checks a single player's clock, volume and resampling, and then its tie to a mixer. Most tests
 * drive a player without a mixer by calling Advance or MixInto directly; both move the same
 * position, which ends or wraps at the clip's length. The last test covers the link in both
 * directions: players that move or die, and a mixer that dies first.
 */
#include "platform/audio/audio_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "platform/audio/audio_mixer.h"

namespace platform {
namespace {

// 8 frames at 16 Hz: half a second, with step sizes that are exact in binary.
std::shared_ptr<const AudioClip> HalfSecondRamp() {
    return std::make_shared<const AudioClip>("ramp", 16,
                                             std::vector<float>{0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f});
}

// Starts each test with the ramp set but not playing. No mixer is attached, so the position
// changes only through the test's own calls.
class AudioPlayerTest : public ::testing::Test {
protected:
    AudioPlayerTest() { player.SetClip(HalfSecondRamp()); }
    AudioPlayer player;
};

TEST_F(AudioPlayerTest, PlaysForExactlyTheClipLength) {
    player.Play();
    // Still playing 1/1024 s before the end, and stopped on reaching it exactly. Both steps are
    // exact in binary, so they add up to 0.5 without rounding error.
    player.Advance(0.5 - 1.0 / 1024);
    EXPECT_TRUE(player.isPlaying());
    player.Advance(1.0 / 1024);
    EXPECT_FALSE(player.isPlaying());

    player.Play();
    player.Advance(10.0);
    EXPECT_FALSE(player.isPlaying()) << "one long step past the end";
}

TEST_F(AudioPlayerTest, LoopingWrapsAndKeepsPlaying) {
    player.SetLoop(true);
    player.Play();
    player.Advance(0.375);
    // 0.375 + 0.25 = 0.625, which wraps at 0.5 to 0.125.
    player.Advance(0.25);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_DOUBLE_EQ(player.position(), 0.125);
    // 0.125 + 1.875 = 2.0, four whole lengths. Taking off one length would leave 1.5, still beyond
    // the clip.
    player.Advance(1.875);  // several lengths in one step
    EXPECT_TRUE(player.isPlaying());
    EXPECT_DOUBLE_EQ(player.position(), 0.0);
}

TEST_F(AudioPlayerTest, PlayRestartsFromTheBeginning) {
    player.Play();
    player.Advance(0.375);
    player.Play();
    EXPECT_DOUBLE_EQ(player.position(), 0.0);
    // Without the restart, 0.375 + 0.25 would have run past the end at 0.5.
    player.Advance(0.25);
    EXPECT_TRUE(player.isPlaying()) << "restart gives the full length again";

    // The position was 0.25 before this, so the zero checked below shows that the player has been
    // rewound as well as halted.
    player.Stop();
    EXPECT_FALSE(player.isPlaying());
    player.Advance(0.25);
    EXPECT_DOUBLE_EQ(player.position(), 0.0) << "a stopped player does not move";
}

TEST_F(AudioPlayerTest, ChangingTheClipStops) {
    player.Play();
    player.Advance(0.25);
    // The new clip has the same contents but is another object; setting it still stops and
    // rewinds.
    player.SetClip(HalfSecondRamp());
    EXPECT_FALSE(player.isPlaying());
    EXPECT_DOUBLE_EQ(player.position(), 0.0);
}

TEST(AudioPlayer, NothingToPlayMeansNotPlaying) {
    AudioPlayer none;
    none.Play();
    EXPECT_FALSE(none.isPlaying());

    AudioPlayer empty;
    // A clip without frames has length zero, and wrapping a position by zero has no answer. Play
    // must therefore leave the player stopped even with looping on.
    empty.SetClip(std::make_shared<const AudioClip>("empty", 44100, std::vector<float>{}));
    empty.SetLoop(true);
    empty.Play();
    EXPECT_FALSE(empty.isPlaying());
    std::vector<float> out(4, 0.0f);
    empty.MixInto(out, 44100, 1.0f);
    EXPECT_EQ(out, std::vector<float>(4, 0.0f));
}

TEST(AudioVolume, IsHeldWithinZeroToOne) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // The comparison is exact, so even a hair above 1 or below 0 must land on the limit. NaN
    // compares false with every number and would slip through a plain clamp; it is expected to
    // become 0.
    const struct {
        float set;
        float expected;
    } cases[] = {
        {0.0f, 0.0f},   {0.25f, 0.25f}, {1.0f, 1.0f}, {1.0f + 1e-6f, 1.0f}, {1.5f, 1.0f},
        {-1e-6f, 0.0f}, {-3.0f, 0.0f},  {kInf, 1.0f}, {-kInf, 0.0f},        {std::nanf(""), 0.0f},
    };
    for (const auto& c : cases) {
        AudioPlayer player;
        player.SetVolume(c.set);
        EXPECT_EQ(player.volume(), c.expected) << "player volume " << c.set;
        AudioMixer mixer;
        mixer.SetMasterVolume(c.set);
        EXPECT_EQ(mixer.masterVolume(), c.expected) << "master volume " << c.set;
    }
}

TEST_F(AudioPlayerTest, MixIntoResamplesLinearlyAndStopsAtTheEnd) {
    player.SetVolume(0.5f);
    player.Play();
    std::vector<float> out(20, 1.0f);  // added to, not overwritten
    player.MixInto(out, 32, 2.0f);     // gain is clamped to 1, so the level is 0.5
    // Output at 32 Hz steps half a frame through a 16 Hz clip, so odd entries are midway between
    // two samples. The last one, at frame 7.5, has no following sample to blend with and holds
    // 0.7.
    const float expected[] = {0.0f, 0.05f, 0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.35f,
                              0.4f, 0.45f, 0.5f, 0.55f, 0.6f, 0.65f, 0.7f, 0.7f};
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_NEAR(out[i], 1.0f + 0.5f * expected[i], 1e-6f) << "frame " << i;
    // Past the end the buffer keeps its old 1.0: the player adds nothing to the last four frames.
    for (std::size_t i = std::size(expected); i < out.size(); ++i) EXPECT_EQ(out[i], 1.0f) << "frame " << i;
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(AudioPlayerTest, MixIntoLoopsSeamlesslyAndContinuesAcrossCalls) {
    player.SetLoop(true);
    player.Play();
    // Five half-frame steps end the first call at frame 2.5, so the second must carry on from a
    // fraction. Rounding the position between calls would shift the rest of the ramp.
    std::vector<float> first(5, 0.0f);
    std::vector<float> second(15, 0.0f);
    player.MixInto(first, 32, 1.0f);
    player.MixInto(second, 32, 1.0f);
    // Half-frame steps; the frame between the last sample and the wrap blends into the first sample.
    const std::vector<float> expected{0.0f, 0.05f, 0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.35f, 0.4f, 0.45f,
                                      0.5f, 0.55f, 0.6f, 0.65f, 0.7f, 0.35f, 0.0f, 0.05f, 0.1f, 0.15f};
    std::vector<float> joined(first);
    joined.insert(joined.end(), second.begin(), second.end());
    ASSERT_EQ(joined.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(joined[i], expected[i], 1e-6f) << "frame " << i;
    EXPECT_TRUE(player.isPlaying());
    // Twenty half steps are 10 frames, and 10 - 8 leaves the player at frame 2 after the wrap.
    EXPECT_DOUBLE_EQ(player.position(), 2.0 / 16);
}

TEST(AudioPlayerMixer, RegistrationFollowsThePlayersLifetime) {
    AudioMixer mixer;
    {
        AudioPlayer a(mixer);
        AudioPlayer b(mixer);
        EXPECT_EQ(mixer.players().size(), 2u);

        // The mixer holds the players' addresses, so a move must put the new address in the old
        // one's place. The count stays at 2 and the order is kept; a leftover entry would point at
        // the emptied player.
        AudioPlayer moved(std::move(a));
        EXPECT_EQ(a.mixer(), nullptr);
        EXPECT_EQ(moved.mixer(), &mixer);
        ASSERT_EQ(mixer.players().size(), 2u);
        EXPECT_EQ(mixer.players()[0], &moved);

        AudioPlayer assigned;
        // Assignment does the same for a player that had no mixer before: it takes over b's entry,
        // the second.
        assigned = std::move(b);
        EXPECT_EQ(mixer.players()[1], &assigned);

        moved.SetMixer(nullptr);
        EXPECT_EQ(mixer.players().size(), 1u);
    }
    EXPECT_TRUE(mixer.players().empty());

    // The opposite order: the mixer dies first and must clear the player's pointer. Otherwise the
    // player's own destructor would later unregister from a mixer that is gone.
    AudioPlayer outlives;
    {
        AudioMixer shortLived;
        outlives.SetMixer(&shortLived);
    }
    EXPECT_EQ(outlives.mixer(), nullptr);
}

}  // namespace
}  // namespace platform
