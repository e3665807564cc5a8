// Ogg Vorbis clips: the web page ships its music compressed (WAV elsewhere).
#pragma once

#include <filesystem>
#include <string>

#include "platform/audio/audio_clip.h"

namespace platform {

// Any channel count, averaged to mono.
[[nodiscard]] WavReadResult ReadOgg(const std::filesystem::path& path, std::string name = {});

}  // namespace platform
