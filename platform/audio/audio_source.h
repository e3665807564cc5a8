// AudioSource: a scene component that plays clips through the bound mixer, and the static
// AudioListener master volume. The host owns the mixer and binds it (AudioOutput::Bind).
#pragma once

#include <memory>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_player.h"
#include "platform/scene/component.h"
#include "platform/scene/component_registry.h"

namespace platform {

using AudioClipRef = std::shared_ptr<const AudioClip>;

class AudioOutput {
public:
    static void Bind(AudioMixer* mixer);
    // The bound mixer, or one that nobody hears (tests, tools).
    [[nodiscard]] static AudioMixer& Mixer();
};

class AudioListener {
public:
    [[nodiscard]] static float volume() { return AudioOutput::Mixer().masterVolume(); }
    static void SetVolume(float volume) { AudioOutput::Mixer().SetMasterVolume(volume); }
};

class AudioSource : public Component {
public:
    AudioSource();

    AudioClipRef clip;
    float volume = 1.0f;
    bool loop = false;
    bool playOnAwake = false;

    void Play();
    void Stop();
    [[nodiscard]] bool isPlaying() const { return player_.isPlaying(); }
    [[nodiscard]] float GetVolume() const { return player_.volume(); }
    void SetVolume(float v);
    void SetClip(AudioClipRef c);
    [[nodiscard]] const AudioClipRef& GetClip() const { return clip; }
    [[nodiscard]] const AudioPlayer& player() const { return player_; }

    void Awake() override;
    void OnDisable() override;

private:
    void Sync();
    AudioPlayer player_;
};

// Clips are named by resource path ("Sounds/Click") in templates and scenes.
template <>
struct FieldCodec<AudioClipRef> {
    static void Read(const Json& v, AudioClipRef& out, LoadContext& ctx);
};

void RegisterAudioComponents(ComponentRegistry& registry);

}  // namespace platform
