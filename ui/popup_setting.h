// PopupSetting: the music and sound switches, kept in the store under "musicState" and
// "soundState" (1 = off). Music follows its switch when PlayMusicBgr next runs.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/handle.h"

class PopupSetting : public platform::Component {
public:
    void musicInteract(bool turnOn);
    void soundInteract(bool turnOn);
    void btnMusicClick();
    void btnSoundClick();
    void OnClose();

    [[nodiscard]] bool musicOn() const { return isMusicOn; }
    [[nodiscard]] bool soundOnState() const { return isSoundOn; }

    void Start() override;

    static void RegisterType();

private:
    bool isMusicOn = true;
    bool isSoundOn = true;
    platform::ObjectHandle soundOff;
    platform::ObjectHandle soundOn;
    platform::ObjectHandle musicOff;
    platform::ObjectHandle musicOn_;
};
