// One single-channel texture for everything the renderer draws flat: glyphs, sprite shapes and
// a solid block for plain rectangles. Texels hold signed distances (128 on the edge, higher
// inside), so one shader draws all of them crisply at any size.
//
// The image lives on the CPU; regions are handed out by a shelf packer and the renderer
// uploads what changed since it last looked.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/math/types.h"

namespace platform {

struct AtlasRect {
    int x = 0;
    int y = 0;  // row 0 is the first row of the image and of the texture
    int width = 0;
    int height = 0;
};

// Texture coordinates of a region, 0..1 over the whole atlas.
struct AtlasUv {
    Vec2 min{0.0f};
    Vec2 max{0.0f};
};

class Atlas {
public:
    static constexpr std::uint8_t kEdge = 128;
    static constexpr int kGutter = 2;  // empty texels kept around each region for filtering

    Atlas(int width, int height);

    // A region of `width` × `height` texels, or nullopt when the atlas has no room left.
    [[nodiscard]] std::optional<AtlasRect> Allocate(int width, int height);
    // Copies `texels` (rows of region.width) into the region and marks it changed.
    void Write(const AtlasRect& region, std::span<const std::uint8_t> texels);

    [[nodiscard]] AtlasUv UvOf(const AtlasRect& region) const;
    // The middle of the solid block: sampling there reads "inside".
    [[nodiscard]] Vec2 solidUv() const { return solidUv_; }

    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    [[nodiscard]] std::span<const std::uint8_t> texels() const { return texels_; }

    // The rows changed since the last call (whole rows keep uploads simple), or nullopt.
    [[nodiscard]] std::optional<std::pair<int, int>> TakeDirtyRows();

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> texels_;
    int shelfX_ = 0;
    int shelfY_ = 0;
    int shelfHeight_ = 0;
    int dirtyBegin_ = 0;
    int dirtyEnd_ = 0;
    Vec2 solidUv_{0.0f};
};

}  // namespace platform
