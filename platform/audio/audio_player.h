// One voice: plays a clip once or looping, at its own volume.
#pragma once

#include <memory>
#include <span>

#include "platform/audio/audio_clip.h"

namespace platform {

class AudioMixer;

// 0..1; NaN counts as silence.
[[nodiscard]] float ClampVolume(float volume);

// A player attached to a mixer is heard through it and detaches itself when
// destroyed; one without a mixer can still be driven directly (Advance/MixInto).
// Not copyable (two copies of a playing sound is never what a caller means); movable.
class AudioPlayer {
public:
    AudioPlayer() = default;
    explicit AudioPlayer(AudioMixer& mixer);
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;
    // The moved-to player takes over the mixer registration; the source is left detached and stopped.
    AudioPlayer(AudioPlayer&& other) noexcept;
    AudioPlayer& operator=(AudioPlayer&& other) noexcept;

    // nullptr detaches.
    void SetMixer(AudioMixer* mixer);
    [[nodiscard]] AudioMixer* mixer() const { return mixer_; }

    // Changing the clip stops playback and rewinds.
    void SetClip(std::shared_ptr<const AudioClip> clip);
    [[nodiscard]] const std::shared_ptr<const AudioClip>& clip() const { return clip_; }

    // Always from the beginning. Does nothing without a clip or with an empty one.
    void Play();
    // Stops and rewinds.
    void Stop();
    [[nodiscard]] bool isPlaying() const { return playing_; }

    void SetVolume(float volume) { volume_ = ClampVolume(volume); }
    [[nodiscard]] float volume() const { return volume_; }

    void SetLoop(bool loop) { loop_ = loop; }
    [[nodiscard]] bool loop() const { return loop_; }

    // Seconds from the start of the clip.
    [[nodiscard]] double position() const { return position_; }

    // Moves playback on without producing sound (headless host). A one-shot
    // stops once the clip's whole length has passed; a looping one wraps.
    void Advance(double seconds);

    // Adds samples × volume × gain to `out` (mono, at outSampleRate), resampling
    // linearly if the clip's rate differs, and moves playback on by out.size() frames.
    void MixInto(std::span<float> out, int outSampleRate, float gain);

private:
    void Attach(AudioMixer* mixer);
    void Detach();
    friend class AudioMixer;

    AudioMixer* mixer_ = nullptr;
    std::shared_ptr<const AudioClip> clip_;
    double position_ = 0.0;
    float volume_ = 1.0f;
    bool loop_ = false;
    bool playing_ = false;
};

}  // namespace platform
