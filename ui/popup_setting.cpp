/*
 * Keeps a flag, a pair of on/off objects and a stored setting in step, for music and for sound
 * alike. Start reads the store into the flags and passes them through the same interact methods
 * the buttons use. Those methods set the objects and the store but not the flags, which their
 * callers must keep current.
 */
#include "ui/popup_setting.h"

#include "platform/scene/component_registry.h"
#include "platform/scene/game_object.h"
#include "platform/store/key_value_store.h"
#include "ui/sound_controller.h"

using namespace platform;

namespace {
void SetActive(const ObjectHandle& handle, bool active) {
    if (GameObject* o = handle.get()) o->SetActive(active);
}
}  // namespace

void PopupSetting::Start() {
    // The store is inverted against the flags: 0 means on and any other value off, so a stored 1
    // makes isMusicOn false.
    isMusicOn = Prefs::GetInt("musicState") == 0;
    isSoundOn = Prefs::GetInt("soundState") == 0;
    musicInteract(isMusicOn);
    soundInteract(isSoundOn);
}

void PopupSetting::musicInteract(bool turnOn) {
    SetActive(musicOff, !turnOn);
    SetActive(musicOn_, turnOn);
    Prefs::SetInt("musicState", turnOn ? 0 : 1);
}

void PopupSetting::soundInteract(bool turnOn) {
    SetActive(soundOff, !turnOn);
    SetActive(soundOn, turnOn);
    Prefs::SetInt("soundState", turnOn ? 0 : 1);
}

void PopupSetting::btnMusicClick() {
    // The store is written first, because PlayMusicBgr below reads it to choose the fade's
    // direction.
    musicInteract(!isMusicOn);
    isMusicOn = !isMusicOn;
    // The sound controller lives in the loading scene, out of reach of this scene's bindings;
    // without this the music would only follow the switch at the next level start.
    if (SoundController* sound = SoundController::Instance) sound->PlayMusicBgr();
}

void PopupSetting::btnSoundClick() {
    soundInteract(!isSoundOn);
    isSoundOn = !isSoundOn;
}

void PopupSetting::OnClose() {
    if (SoundController* sound = SoundController::Instance) sound->PlaySoundByClip(sound->sound_button_click);
    gameObject().SetActive(false);
}

// The scene name "musicOn" maps to musicOn_, as musicOn is already the accessor.
void PopupSetting::RegisterType() {
    ComponentRegistry::Instance()
        .Register<PopupSetting>("PopupSetting")
        .Field("soundOff", &PopupSetting::soundOff)
        .Field("soundOn", &PopupSetting::soundOn)
        .Field("musicOff", &PopupSetting::musicOff)
        .Field("musicOn", &PopupSetting::musicOn_)
        .Method("btnMusicClick", &PopupSetting::btnMusicClick)
        .Method("btnSoundClick", &PopupSetting::btnSoundClick)
        .Method("OnClose", &PopupSetting::OnClose);
}
