/*
 * Plays music and effects through separate AudioSource references. PlayMusicBgr makes sure the
 * music runs and starts a chain of short coroutines that move its volume one step at a time, with
 * delayVolume holding the latest link. Effects go through PlaySoundByClip, which sets the player's
 * volume afresh on each call.
 */
#include "ui/sound_controller.h"

#include "platform/scene/component_registry.h"
#include "platform/scene/world.h"
#include "platform/store/key_value_store.h"
#include "platform/sys/console.h"
#include "platform/sys/random.h"

using namespace platform;

namespace {
constexpr float kFadeStepSeconds = 0.02f;
constexpr float kFadeStep = 0.1f;
}  // namespace

void SoundController::Start() {
    Singleton::Claim(*this);
    DontDestroyOnLoad(gameObject());
}

void SoundController::OnDestroy() { Singleton::Release(*this); }

void SoundController::PlayMusicBgr() {
    // Drops the pending step first; two chains at once would move the volume at double speed.
    if (delayVolume) StopCoroutine(delayVolume);
    delayVolume = StartCoroutine(DelayLoadVolumeMusic());
    if (AudioSource* music = audioMusic.get(); music && !music->isPlaying()) music->Play();
}

Routine SoundController::DelayLoadVolumeMusic() {
    co_await WaitForSeconds{kFadeStepSeconds};
    AudioSource* music = audioMusic.get();
    if (!music) co_return;
    const float v = music->GetVolume();
    // Read again at each step, so a switch flipped mid-fade turns the fade round. From 0 up to a
    // volumeMusic of 1 takes about ten steps, some 0.2 s; a finished fade-out leaves the source
    // playing rather than stopping it.
    if (Prefs::GetInt("musicState") != 0) {
        if (!(v > 0.0f)) co_return;
        music->SetVolume(v - kFadeStep);
    } else {
        if (!(v < volumeMusic)) co_return;
        music->SetVolume(v + kFadeStep);
    }
    delayVolume = StartCoroutine(DelayLoadVolumeMusic());
}

void SoundController::PlaySoundByClip(const AudioClipRef& audio) {
    AudioSource* player = audioSound.get();
    if (!player) {
        Console::Log("SoundController: no effect player");
        return;
    }
    // Sound off mutes the effect instead of skipping it, so it still replaces the clip before it.
    player->SetVolume(Prefs::GetInt("soundState") != 0 ? 0.0f : 1.0f);
    player->SetClip(audio);
    player->Play();
}

void SoundController::PlayRandomDeadSound() {
    if (ar_sound_dead.empty()) return;
    // Relies on Range leaving out its upper bound: with three clips the index must stay within 0
    // to 2.
    const int index = Random::Range(0, static_cast<int>(ar_sound_dead.size()));
    PlaySoundByClip(ar_sound_dead[static_cast<std::size_t>(index)]);
}

void SoundController::RegisterType() {
    ComponentRegistry::Instance()
        .Register<SoundController>("SoundController")
        .Field("audioMusic", &SoundController::audioMusic)
        .Field("audioSound", &SoundController::audioSound)
        .Field("ar_sound_dead", &SoundController::ar_sound_dead)
        .Field("sound_trigger_portal", &SoundController::sound_trigger_portal)
        .Field("sound_fire_bullet", &SoundController::sound_fire_bullet)
        .Field("sound_button_click", &SoundController::sound_button_click)
        .Field("sound_battle_lose", &SoundController::sound_battle_lose)
        .Field("sound_battle_win", &SoundController::sound_battle_win)
        .Field("volumeMusic", &SoundController::volumeMusic)
        .Method("PlayMusicBgr", &SoundController::PlayMusicBgr);
}
