// SoundController: the single owner of the game's audio for the whole run. Music fades in and
// out in 0.1 steps every 0.02 s; effects share one player, so a new effect cuts the last one.
// The switches are the store's "musicState" and "soundState" (1 = off), read on every use.
#pragma once

#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"
#include "platform/scene/scene_singleton.h"

class SoundController : public platform::Component {
public:
    using Singleton = platform::SceneSingleton<SoundController, platform::SingletonPolicy::LastWins>;
    static inline SoundController*& Instance = Singleton::live;

    platform::Ref<platform::AudioSource> audioMusic;
    std::vector<platform::AudioClipRef> ar_sound_dead;
    platform::AudioClipRef sound_trigger_portal;
    platform::AudioClipRef sound_fire_bullet;
    platform::AudioClipRef sound_button_click;
    platform::AudioClipRef sound_battle_lose;
    platform::AudioClipRef sound_battle_win;
    float volumeMusic = 1.0f;
    platform::RoutineHandle delayVolume;

    void PlayMusicBgr();
    [[nodiscard]] platform::Routine DelayLoadVolumeMusic();
    void PlaySoundByClip(const platform::AudioClipRef& audio);
    // One of ar_sound_dead, chosen uniformly.
    void PlayRandomDeadSound();

    void Start() override;
    void OnDestroy() override;

    [[nodiscard]] const platform::AudioSource* soundPlayer() const { return audioSound.get(); }

    static void RegisterType();

private:
    platform::Ref<platform::AudioSource> audioSound;
};
