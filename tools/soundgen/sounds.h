// Every sound the game ships, by file name without extension.
#pragma once

#include <vector>

#include "platform/audio/audio_clip.h"

namespace soundgen {

[[nodiscard]] std::vector<platform::AudioClip> GameSounds();

}  // namespace soundgen
