// Sums every live player into one mono stream under a master volume.
//
// Threading: the desktop host calls Mix from its audio thread and holds a lock
// of its own around it and around every main-thread call that touches the mixer
// or its players; everything else here is main-thread only.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace platform {

class AudioPlayer;

class AudioMixer {
public:
    AudioMixer() = default;
    // Players still attached are detached, so they never point at a dead mixer.
    ~AudioMixer();
    // Players hold the mixer's address.
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    void SetMasterVolume(float volume);
    [[nodiscard]] float masterVolume() const { return masterVolume_; }

    [[nodiscard]] std::span<AudioPlayer* const> players() const { return players_; }

    // Headless host: moves every playing player on without producing sound.
    void Advance(double seconds);

    // Overwrites `out` (mono) with the clamped sum of every playing player.
    // Allocates nothing.
    void Mix(std::span<float> out, int sampleRate);

private:
    friend class AudioPlayer;
    void Register(AudioPlayer& player);
    void Unregister(const AudioPlayer& player);
    void Replace(const AudioPlayer& from, AudioPlayer& to);

    std::vector<AudioPlayer*> players_;  // not owned: each player removes itself
    float masterVolume_ = 1.0f;
};

}  // namespace platform
