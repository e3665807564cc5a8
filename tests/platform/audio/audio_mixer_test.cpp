/*
 * Pins down how the mixer combines players and which of them it moves. A player built with a mixer
 * is registered there; Mix adds up the playing ones, scales by their volumes and the master,
 * limits the sum and moves them on by the time mixed. Advance moves them without producing sound.
 * The mixer is declared before its players in each test, so they unregister from one that still
 * exists.
 */
#include "platform/audio/audio_mixer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/audio/audio_player.h"

namespace platform {
namespace {

// Mixing at the clip's own rate of 100 Hz takes one clip frame per output frame, so no blending or
// resampling disturbs the expected level.
std::shared_ptr<const AudioClip> Constant(float value, std::size_t frames = 64) {
    return std::make_shared<const AudioClip>("constant", 100, std::vector<float>(frames, value));
}

struct MixCase {
    const char* label;
    float a, volumeA, b, volumeB, master;
    float expected;
};

TEST(AudioMixer, SumsPlayersTimesVolumeTimesMasterAndClamps) {
    // The first case is (0.25 * 1 + 0.5 * 0.5) * 0.8 = 0.4. The master case shows that limiting
    // comes last: 1.6 * 0.5 = 0.8, while limiting before the master would give 0.5.
    const MixCase cases[] = {
        {"weighted sum", 0.25f, 1.0f, 0.5f, 0.5f, 0.8f, (0.25f + 0.25f) * 0.8f},
        {"opposites cancel", 0.5f, 1.0f, -0.5f, 1.0f, 1.0f, 0.0f},
        {"clamped high", 0.8f, 1.0f, 0.8f, 1.0f, 1.0f, 1.0f},
        {"clamped low", -0.8f, 1.0f, -0.9f, 1.0f, 1.0f, -1.0f},
        {"master brings it back in range", 0.8f, 1.0f, 0.8f, 1.0f, 0.5f, 0.8f},
        {"muted", 0.8f, 1.0f, 0.8f, 1.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        AudioMixer mixer;
        mixer.SetMasterVolume(c.master);
        AudioPlayer a(mixer);
        AudioPlayer b(mixer);
        a.SetClip(Constant(c.a));
        a.SetVolume(c.volumeA);
        b.SetClip(Constant(c.b));
        b.SetVolume(c.volumeB);
        a.Play();
        b.Play();
        std::vector<float> out(16, 123.0f);  // stale data must not leak through
        mixer.Mix(out, 100);
        for (float s : out) ASSERT_NEAR(s, c.expected, 1e-6f) << c.label;
    }
}

TEST(AudioMixer, OnlyAttachedPlayingPlayersAreHeardAndAdvanced) {
    AudioMixer mixer;
    AudioPlayer playing(mixer);
    AudioPlayer stopped(mixer);
    AudioPlayer detached;
    for (AudioPlayer* p : {&playing, &stopped, &detached}) p->SetClip(Constant(0.25f, 100));
    playing.Play();
    detached.Play();

    std::vector<float> out(10, 0.0f);
    // Ten frames at 100 Hz move the playing one by 0.1 s. The detached one is playing too, but the
    // mixer does not know it.
    mixer.Mix(out, 100);
    EXPECT_FLOAT_EQ(out.front(), 0.25f);
    EXPECT_DOUBLE_EQ(playing.position(), 0.1);
    EXPECT_DOUBLE_EQ(detached.position(), 0.0);

    // From 0.1 to 0.6 s; the second half second would reach 1.1 s, past the end of the one-second
    // clip, so the player stops.
    mixer.Advance(0.5);
    EXPECT_DOUBLE_EQ(playing.position(), 0.6);
    EXPECT_FALSE(stopped.isPlaying());
    mixer.Advance(0.5);
    EXPECT_FALSE(playing.isPlaying());
    mixer.Mix(out, 100);
    // The buffer still held 0.25 from the first Mix, so zeros show that Mix clears it even with
    // nobody playing.
    EXPECT_EQ(out, std::vector<float>(10, 0.0f));
}

}  // namespace
}  // namespace platform
