/*
 * Reads the framebuffer back through OpenGL ES and writes pixel buffers out as PNG files.
 * ReadPixels needs a current GL context; its result fits WritePng when given the same width and
 * height.
 */
#include "platform/host/desktop/screenshot.h"

#include <GLES3/gl3.h>
#include <stb/stb_image_write.h>

#include <algorithm>

namespace platform {

std::vector<std::uint8_t> ReadPixels(int width, int height) {
    const auto stride = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> pixels(stride * static_cast<std::size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's first row is the bottom one.
    for (int row = 0; row < height / 2; ++row) {
        // Swaps rows in pairs from the outside in: with 5 rows, 0 with 4 and 1 with 3, while row 2
        // stays.
        auto top = pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(row) * stride);
        auto bottom = pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(height - 1 - row) * stride);
        std::swap_ranges(top, top + static_cast<std::ptrdiff_t>(stride), bottom);
    }
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    return pixels;
}

bool WritePng(const std::string& file, int width, int height, std::span<const std::uint8_t> rgba) {
    // A buffer too short for the stated size is refused, since stb would read past its end.
    if (rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) return false;
    return stbi_write_png(file.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace platform
