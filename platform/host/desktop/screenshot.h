// Pictures out of the framebuffer: RGBA8 rows, top row first, alpha forced opaque (what a
// framebuffer keeps in alpha differs between drivers and says nothing about the picture).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

[[nodiscard]] std::vector<std::uint8_t> ReadPixels(int width, int height);
// False when the file cannot be written.
[[nodiscard]] bool WritePng(const std::string& file, int width, int height, std::span<const std::uint8_t> rgba);

}  // namespace platform
