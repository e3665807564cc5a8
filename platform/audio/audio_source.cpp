/*
 * Connects the component's public fields to an AudioPlayer. Sync copies them across in Awake and
 * Play, so a field written directly during playback is heard from the next Play, while SetVolume
 * and SetClip reach the player at once. The codec turns a resource path into a clip through
 * ClipLibrary.
 */
#include "platform/audio/audio_source.h"

#include "platform/audio/clip_library.h"

namespace platform {

namespace {
AudioMixer* gBound = nullptr;
AudioMixer& Unheard() {
    static AudioMixer mixer;
    return mixer;
}
}  // namespace

void AudioOutput::Bind(AudioMixer* mixer) { gBound = mixer; }
AudioMixer& AudioOutput::Mixer() { return gBound ? *gBound : Unheard(); }

// Attaches to the mixer bound at this moment; a later Bind does not move existing sources.
AudioSource::AudioSource() : player_(AudioOutput::Mixer()) {}

void AudioSource::Sync() {
    // The comparison avoids SetClip's stop and rewind when the clip is the same.
    if (player_.clip() != clip) player_.SetClip(clip);
    player_.SetVolume(volume);
    player_.SetLoop(loop);
}

void AudioSource::Awake() {
    Sync();
    if (playOnAwake) Play();
}

void AudioSource::Play() {
    Sync();
    player_.Play();
}

void AudioSource::Stop() { player_.Stop(); }

void AudioSource::SetVolume(float v) {
    player_.SetVolume(v);
    // Reads back the clamped value, so SetVolume(1.5f) leaves the field at 1.
    volume = player_.volume();
}

void AudioSource::SetClip(AudioClipRef c) {
    clip = std::move(c);
    player_.SetClip(clip);
}

// A switched-off source falls silent, as a player expects.
void AudioSource::OnDisable() { player_.Stop(); }

void FieldCodec<AudioClipRef>::Read(const Json& v, AudioClipRef& out, LoadContext& ctx) {
    if (v.is_null()) {
        out = nullptr;
        return;
    }
    if (!v.is_string()) ctx.Fail("expected the resource path of a sound");
    out = ClipLibrary::Load(v.get<std::string>());
    if (!out) ctx.Fail("no sound '" + v.get<std::string>() + "'");
}

void RegisterAudioComponents(ComponentRegistry& registry) {
    registry.Register<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop);
}

}  // namespace platform
