// The mixer heard through an SDL audio device: the device's callback mixes the mono stream
// and spreads it over both channels. Main-thread changes to the mixer or its players must
// hold Lock(), which the callback holds while it mixes.
#pragma once

#include <SDL2/SDL.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/audio_mixer.h"

namespace platform {

class AudioOut {
public:
    // nullptr with `error` when no device opens. Without a sound card SDL_AUDIODRIVER=dummy
    // opens one that plays nowhere in real time.
    [[nodiscard]] static std::unique_ptr<AudioOut> Open(AudioMixer& mixer, std::string& error);
    // Stops the callback before anything it uses can go.
    ~AudioOut();
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;

    [[nodiscard]] std::unique_lock<std::mutex> Lock() { return std::unique_lock(mutex_); }
    [[nodiscard]] int sampleRate() const { return rate_; }

private:
    explicit AudioOut(AudioMixer& mixer) : mixer_(mixer) {}
    static void Callback(void* self, Uint8* stream, int bytes);

    AudioMixer& mixer_;
    std::mutex mutex_;
    std::vector<float> mono_;
    SDL_AudioDeviceID device_ = 0;
    int rate_ = 0;
    bool subsystem_ = false;
};

}  // namespace platform
