// Music fades and the single effect player.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/game_components.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/clip_library.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene_builder.h"
#include "platform/store/key_value_store.h"
#include "support/test_engine.h"
#include "ui/sound_controller.h"

using namespace platform;

namespace {

// Drives the sound controller with real audio sources and checks the music's volume frame by frame
// and the clip on the effect source. SetUp builds the controller with its two child sources and
// keeps pointers to all three, which the engine's world owns. The on and off switches are stored
// preferences where 1 means off, and the tests set them before the call that should notice them.
class SoundControllerTest : public ::testing::Test {
protected:
    // Built from scene data with the game's generated sounds, as the loading scene builds it.
    void SetUp() override {
        RegisterAudioComponents(ComponentRegistry::Instance());
        RegisterGameComponents();
        Template scene{"s", "sound_test.json", Json::parse(R"({"name": "S", "objects": [
            {"name": "SoundController",
             "components": [{"type": "SoundController", "audioMusic": "SoundController/Music",
                             "audioSound": "SoundController/Sound", "ar_sound_dead": ["Sounds/Dead1"]}],
             "children": [
                {"name": "Music", "components": [{"type": "AudioSource", "clip": "Sounds/Music", "loop": true, "volume": 0}]},
                {"name": "Sound", "components": [{"type": "AudioSource"}]}]}]})")};
        auto roots = SceneBuilder::BuildScene(engine.world, scene);
        engine.world.ActivateTree(roots);
        sound = roots[0]->GetComponent<SoundController>();
        music = roots[0]->transform().Find("Music")->gameObject().GetComponent<AudioSource>();
        effects = roots[0]->transform().Find("Sound")->gameObject().GetComponent<AudioSource>();
        // One frame passes before a test body starts, so the components' first-frame work is
        // already behind it.
        engine.Frames(1);
    }
    // Entry i is the volume after i + 1 frames, so v[1] is read after two frames and v[19] after
    // twenty.
    std::vector<float> VolumesOverFrames(int frames) {
        std::vector<float> volumes;
        for (int i = 0; i < frames; ++i) {
            engine.Frames(1);
            volumes.push_back(music->GetVolume());
        }
        return volumes;
    }
    TestEngine engine;
    AudioSource* music = nullptr;
    AudioSource* effects = nullptr;
    SoundController* sound = nullptr;
};

TEST_F(SoundControllerTest, MusicFadesUpInTenthsEveryTwoFramesAndStops) {
    sound->PlayMusicBgr();
    EXPECT_TRUE(music->isPlaying());
    // 0.02 s waits end every second frame at 60 Hz.
    const auto v = VolumesOverFrames(24);
    EXPECT_NEAR(v[0], 0.0f, 1e-6f);
    EXPECT_NEAR(v[1], 0.1f, 1e-6f);
    EXPECT_NEAR(v[3], 0.2f, 1e-6f);
    // Ten steps of 0.1 at two frames each take twenty frames. The tolerance is wider here because
    // rounding errors add up over the ten additions.
    EXPECT_NEAR(v[19], 1.0f, 1e-5f);
    EXPECT_NEAR(v[23], 1.0f, 1e-5f);
    EXPECT_EQ(sound->runningRoutineCount(), 0) << "the chain stops once the target is reached";
}

TEST_F(SoundControllerTest, MusicOffFadesToSilenceButKeepsPlaying) {
    // The scene starts the music at volume 0, so it is raised by hand to give the fade something
    // to lower.
    music->SetVolume(1.0f);
    Prefs::SetInt("musicState", 1);
    sound->PlayMusicBgr();
    const auto v = VolumesOverFrames(30);
    EXPECT_NEAR(v[1], 0.9f, 1e-6f);
    // Compared exactly, not nearly: the fade has to land on zero itself, with no rounding
    // remainder. Ten steps need twenty frames, so thirty leave room to spare.
    EXPECT_EQ(v.back(), 0.0f);
    EXPECT_TRUE(music->isPlaying());
    // A later change of the switch does nothing until PlayMusicBgr runs again.
    Prefs::SetInt("musicState", 0);
    engine.Frames(20);
    EXPECT_EQ(music->GetVolume(), 0.0f);
}

TEST_F(SoundControllerTest, CallingTwiceLeavesOneFadeChain) {
    sound->PlayMusicBgr();
    sound->PlayMusicBgr();
    // The second call must replace the running fade. With two chains side by side v[1] would read
    // 0.2.
    EXPECT_EQ(sound->runningRoutineCount(), 1);
    const auto v = VolumesOverFrames(4);
    EXPECT_NEAR(v[1], 0.1f, 1e-6f) << "one step per 0.02 s, not two";
}

TEST_F(SoundControllerTest, ANewEffectCutsOffTheLastEvenWhenSoundIsOff) {
    auto loud = ClipLibrary::Load("Sounds/Win");
    auto quiet = ClipLibrary::Load("Sounds/Click");
    ASSERT_TRUE(loud && quiet);
    sound->PlaySoundByClip(loud);
    EXPECT_EQ(effects->GetVolume(), 1.0f);
    engine.Frames(3);
    // The switch is turned off while the first clip plays, so the next call has to read it afresh.
    Prefs::SetInt("soundState", 1);
    sound->PlaySoundByClip(quiet);
    EXPECT_EQ(effects->GetClip(), quiet);
    // With sound off the effect is still assigned and started, only at volume 0; that is why it
    // can cut off the clip before it.
    EXPECT_EQ(effects->GetVolume(), 0.0f);
    EXPECT_TRUE(effects->isPlaying());
    engine.Frames(6);
    EXPECT_FALSE(effects->isPlaying()) << "the long clip was cut off, the short one is over";
}

}  // namespace
