// Sounds by resource path ("Sounds/Click" -> <root>/Sounds/Click.wav), loaded once and shared.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/audio/audio_clip.h"

namespace platform {

class ClipLibrary {
public:
    ClipLibrary() = delete;

    // The same path gives the same clip object until the root changes. A clip that
    // cannot be read gives nullptr and a line on stderr naming the file; failures are
    // not cached, so a file that appears later still loads.
    [[nodiscard]] static std::shared_ptr<const AudioClip> Load(std::string_view resourcePath);

    // Defaults to the build's generated-asset directory. Changing it empties the cache.
    static void SetRoot(std::filesystem::path root);
    [[nodiscard]] static std::filesystem::path root();
    [[nodiscard]] static std::filesystem::path DefaultRoot();
};

}  // namespace platform
