// Sound out through SDL: the mixer's mono stream on both channels, at the master volume.
// SDL's disk driver writes what a sound card would have played into a file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/audio/audio_player.h"
#include "platform/audio/temp_dir.h"
#include "platform/host/desktop/audio_out.h"

using namespace platform;

namespace {

TEST(AudioOut, PlaysTheMixOnBothChannelsAtTheMasterVolume) {
    platform::testing::TempDir dir;
    const std::string file = (dir.path() / "out.raw").string();
    // The driver and its output file are chosen when the device opens, so both must be set before
    // Open. Override priority beats a driver set in the environment.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "disk", SDL_HINT_OVERRIDE);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);

    AudioMixer mixer;
    mixer.SetMasterVolume(0.5f);
    AudioPlayer player(mixer);
    player.SetClip(std::make_shared<AudioClip>("level", 48000, std::vector<float>(48000, 0.5f)));
    // One second of sound, looped, so the player cannot run out however long the wait takes.
    player.SetLoop(true);
    {
        std::string error;
        auto out = AudioOut::Open(mixer, error);
        // Undone right after opening and ahead of the skip, so that later tests in this process
        // get the usual driver either way.
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        ::unsetenv("SDL_DISKAUDIOFILE");
        if (!out) GTEST_SKIP() << error;
        {
            // The device's callback moves the player from another thread, so the test takes the
            // lock whenever it touches the player.
            const auto lock = out->Lock();
            player.Play();
        }
        // A limit for slow machines; the loop normally ends once 0.05 s has been played. The lock
        // is taken after the sleep and dropped on each pass, so the callback can run in between.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const auto lock = out->Lock();
            if (player.position() > 0.05) break;
        }
    }
    EXPECT_GT(player.position(), 0.05) << "the device's callback drove the player";

    // Read only after the scope above has closed the device. The file is raw floats, left and
    // right in turn.
    std::ifstream in(file, std::ios::binary);
    std::vector<float> samples;
    float s = 0.0f;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);
    ASSERT_GE(samples.size(), 2048u);
    // Counts frames at clip level times master, 0.5 * 0.5 = 0.25. Silence from before Play is
    // allowed: it must match on both channels but is not counted.
    std::size_t heard = 0;
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
        ASSERT_EQ(samples[i], samples[i + 1]) << "frame " << i / 2;
        if (std::abs(samples[i] - 0.25f) < 1e-5f) ++heard;
    }
    EXPECT_GT(heard, 1024u);
}

}  // namespace
