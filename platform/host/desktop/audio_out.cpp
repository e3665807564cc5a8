/*
 * Opens an SDL playback device and feeds it from the mixer on SDL's audio thread. Open builds the
 * object first, because the device keeps its address, and starts playback last, once the rate and
 * the mono buffer are set. From then on the callback takes the mutex, mixes mono in pieces and
 * doubles it into stereo.
 */
#include "platform/host/desktop/audio_out.h"

#include <algorithm>
#include <span>

namespace platform {

std::unique_ptr<AudioOut> AudioOut::Open(AudioMixer& mixer, std::string& error) {
    std::unique_ptr<AudioOut> out(new AudioOut(mixer));
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // From here on the destructor gives the subsystem back, also when opening the device fails
    // below.
    out->subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &AudioOut::Callback;
    want.userdata = out.get();
    SDL_AudioSpec have{};
    // Any rate will do (players resample); SDL converts format and channels for us.
    out->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (out->device_ == 0) {
        error = SDL_GetError();
        return nullptr;
    }
    out->rate_ = have.freq;
    out->mono_.resize(have.samples > 0 ? have.samples : 1024);
    // SDL opens devices paused, so no callback can have run before rate_ and mono_ were set.
    SDL_PauseAudioDevice(out->device_, 0);
    return out;
}

AudioOut::~AudioOut() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOut::Callback(void* self, Uint8* stream, int bytes) {
    auto& out = *static_cast<AudioOut*>(self);
    std::span<float> stereo(reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / sizeof(float));
    const std::scoped_lock lock(out.mutex_);
    // In pieces of the buffer made at opening, so the callback never allocates.
    while (!stereo.empty()) {
        const std::size_t frames = std::min(out.mono_.size(), stereo.size() / 2);
        // Less than one stereo pair is left: silence it and stop, as a piece of zero frames would
        // loop forever.
        if (frames == 0) {
            std::fill(stereo.begin(), stereo.end(), 0.0f);
            break;
        }
        const std::span<float> mono(out.mono_.data(), frames);
        out.mixer_.Mix(mono, out.rate_);
        for (std::size_t i = 0; i < frames; ++i) stereo[2 * i] = stereo[2 * i + 1] = mono[i];
        stereo = stereo.subspan(frames * 2);
    }
}

}  // namespace platform
