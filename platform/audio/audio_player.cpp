/*
 * Plays one clip by tracking a position in seconds, which Advance moves and MixInto turns into a
 * sample index. Attach and Detach keep mixer_ and the mixer's list in step, and both move
 * operations hand the list entry to the new object. A player is only marked as playing while it
 * has a clip of positive length; SetClip, Play and Stop uphold this, so the mixing code needs no
 * check of its own.
 */
#include "platform/audio/audio_player.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_mixer.h"

namespace platform {

float ClampVolume(float volume) {
    // std::clamp would return NaN unchanged.
    if (std::isnan(volume)) return 0.0f;
    return std::clamp(volume, 0.0f, 1.0f);
}

AudioPlayer::AudioPlayer(AudioMixer& mixer) { Attach(&mixer); }

AudioPlayer::~AudioPlayer() { Detach(); }

AudioPlayer::AudioPlayer(AudioPlayer&& other) noexcept
    : mixer_(other.mixer_),
      clip_(std::move(other.clip_)),
      position_(other.position_),
      volume_(other.volume_),
      loop_(other.loop_),
      playing_(other.playing_) {
    if (mixer_) mixer_->Replace(other, *this);
    // The mixer no longer lists the source and so can't clear this pointer when it dies.
    other.mixer_ = nullptr;
    // Its clip has been moved away, so it must not stay marked as playing.
    other.Stop();
}

AudioPlayer& AudioPlayer::operator=(AudioPlayer&& other) noexcept {
    if (this == &other) return *this;
    // Removes this player's own entry first; with both on one mixer, Replace would otherwise leave
    // two entries for it.
    Detach();
    mixer_ = other.mixer_;
    clip_ = std::move(other.clip_);
    position_ = other.position_;
    volume_ = other.volume_;
    loop_ = other.loop_;
    playing_ = other.playing_;
    if (mixer_) mixer_->Replace(other, *this);
    other.mixer_ = nullptr;
    other.Stop();
    return *this;
}

void AudioPlayer::SetMixer(AudioMixer* mixer) {
    if (mixer == mixer_) return;
    Detach();
    Attach(mixer);
}

void AudioPlayer::Attach(AudioMixer* mixer) {
    mixer_ = mixer;
    if (mixer_) mixer_->Register(*this);
}

void AudioPlayer::Detach() {
    if (mixer_) mixer_->Unregister(*this);
    mixer_ = nullptr;
}

void AudioPlayer::SetClip(std::shared_ptr<const AudioClip> clip) {
    Stop();
    clip_ = std::move(clip);
}

void AudioPlayer::Play() {
    position_ = 0.0;
    // A zero-length clip would be "playing" for no time at all, and would loop forever.
    playing_ = clip_ && clip_->length() > 0.0;
}

void AudioPlayer::Stop() {
    playing_ = false;
    position_ = 0.0;
}

void AudioPlayer::Advance(double seconds) {
    // The comparison is negated to turn NaN away too.
    if (!playing_ || !(seconds > 0.0) || !std::isfinite(seconds)) return;
    const double length = clip_->length();
    position_ += seconds;
    if (position_ < length) return;
    if (loop_) {
        // Keeps the overshoot: 0.9 s plus 0.25 s in a looping 1 s clip lands at 0.15 s.
        position_ = std::fmod(position_, length);
    } else {
        Stop();
    }
}

void AudioPlayer::MixInto(std::span<float> out, int outSampleRate, float gain) {
    if (!playing_ || outSampleRate <= 0 || out.empty()) return;
    const std::span<const float> samples = clip_->samples();
    const auto frames = static_cast<double>(samples.size());
    // Clip frames per output frame: 22050 Hz played at 44100 Hz gives 0.5.
    const double step = static_cast<double>(clip_->sampleRate()) / outSampleRate;
    const float level = volume_ * ClampVolume(gain);
    double at = position_ * clip_->sampleRate();
    for (float& sample : out) {
        if (at >= frames) {
            // Leaves the rest of out as it was, since other players may have added to it.
            if (!loop_) break;
            at = std::fmod(at, frames);
        }
        const auto i = static_cast<std::size_t>(at);
        const auto frac = static_cast<float>(at - static_cast<double>(i));
        const float a = samples[i];
        // Past the last frame a loop continues into its first; a one-shot holds its last.
        const float b = i + 1 < samples.size() ? samples[i + 1] : (loop_ ? samples[0] : a);
        sample += level * (a + (b - a) * frac);
        at += step;
    }
    // Same stop/wrap bookkeeping as the headless path, so both hosts agree on isPlaying.
    Advance(static_cast<double>(out.size()) / outSampleRate);
}

}  // namespace platform
