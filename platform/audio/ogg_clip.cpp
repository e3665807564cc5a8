/*
 * Decodes a whole Ogg Vorbis file with stb_vorbis and averages its channels into a mono clip.
 */
#include "platform/audio/ogg_clip.h"

#include <cstdlib>
#include <vector>

// Natively the code comes from Debian's libstb; the web build compiles it in platform/compat/web.
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace platform {

WavReadResult ReadOgg(const std::filesystem::path& path, std::string name) {
    int channels = 0;
    int rate = 0;
    short* pcm = nullptr;
    const int frames = stb_vorbis_decode_filename(path.string().c_str(), &channels, &rate, &pcm);
    if (frames < 0 || !pcm || channels < 1 || rate <= 0) {
        // free accepts null, so one path covers a failed decode and an unusable result.
        std::free(pcm);
        return {std::nullopt, path.string() + ": not a readable Ogg Vorbis file"};
    }
    std::vector<float> mono(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        int sum = 0;
        for (int c = 0; c < channels; ++c) sum += pcm[static_cast<std::size_t>(i) * channels + c];
        // Sums first and divides once: stereo 16384 and 0 give 16384 / 65536 = 0.25.
        mono[static_cast<std::size_t>(i)] = static_cast<float>(sum) / (32768.0f * static_cast<float>(channels));
    }
    // The decoder allocated pcm and leaves freeing it to the caller.
    std::free(pcm);
    return {AudioClip(std::move(name), rate, std::move(mono)), {}};
}

}  // namespace platform
