// A whole file read in one go: sized up front, not grown byte by byte through a stream iterator
// (which made reading the game's sound clips a fifth of its start-up).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace platform {

// nullopt when the file cannot be opened or read to its end.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path);

}  // namespace platform
