// What the fuzz targets share: a scratch folder for inputs that the code under test reads as
// files, and the registry of every component type, as the game has it.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "app/game_components.h"
#include "platform/host/platform_components.h"
#include "platform/scene/component_registry.h"

namespace fuzz {

// One folder per process, in memory where the machine has /dev/shm, removed at exit.
inline const std::filesystem::path& ScratchDir() {
    static const std::filesystem::path dir = [] {
        const std::filesystem::path base = std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "throng-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchDir(), ignored);
        });
        return std::filesystem::path(pattern);
    }();
    return dir;
}

// Writes the input whole to `name` in the scratch folder and returns its path.
inline std::string WriteScratch(std::string_view name, const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = ScratchDir() / std::string(name);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
    return file.string();
}

inline void RegisterAllComponents() {
    platform::RegisterPlatformComponents(platform::ComponentRegistry::Instance());
    RegisterGameComponents();
}

// A property the target checks failed: abort, so libFuzzer keeps the input.
[[noreturn]] inline void Broken(const char* what) {
    std::fputs(what, stderr);
    std::fputc('\n', stderr);
    std::abort();
}

}  // namespace fuzz
