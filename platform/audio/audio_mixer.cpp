/*
 * Keeps the list of attached players and runs each of them over the same output block, so the mix
 * is a sum that starts from silence.
 */
#include "platform/audio/audio_mixer.h"

#include <algorithm>

#include "platform/audio/audio_player.h"

namespace platform {

AudioMixer::~AudioMixer() {
    for (AudioPlayer* player : players_) player->mixer_ = nullptr;
}

void AudioMixer::SetMasterVolume(float volume) { masterVolume_ = ClampVolume(volume); }

void AudioMixer::Register(AudioPlayer& player) { players_.push_back(&player); }

void AudioMixer::Unregister(const AudioPlayer& player) { std::erase(players_, &player); }

// Swaps the pointer in its slot, so a move neither allocates nor changes the order.
void AudioMixer::Replace(const AudioPlayer& from, AudioPlayer& to) {
    std::replace_if(
        players_.begin(), players_.end(), [&from](const AudioPlayer* p) { return p == &from; }, &to);
}

void AudioMixer::Advance(double seconds) {
    for (AudioPlayer* player : players_) player->Advance(seconds);
}

void AudioMixer::Mix(std::span<float> out, int sampleRate) {
    std::fill(out.begin(), out.end(), 0.0f);
    for (AudioPlayer* player : players_) player->MixInto(out, sampleRate, masterVolume_);
    // Clamped once after summing, so loud players can still cancel: 0.8 + 0.7 - 0.6 gives 0.9.
    for (float& sample : out) sample = std::clamp(sample, -1.0f, 1.0f);
}

}  // namespace platform
