/*
 * Hands out separate rectangles of one CPU image, left to right along shelves, and tracks a single
 * span of rows that writes have touched. A region goes from Allocate to Write, UvOf turns it into
 * texture coordinates, and TakeDirtyRows returns the pending span and empties it.
 */
#include "platform/host/desktop/renderer_atlas.h"

#include <algorithm>
#include <cassert>

namespace platform {

Atlas::Atlas(int width, int height)
    : width_(width), height_(height), texels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0) {
    constexpr int kSolid = 4;
    const auto solid = Allocate(kSolid, kSolid);
    assert(solid);
    std::vector<std::uint8_t> full(kSolid * kSolid, 255);
    Write(*solid, full);
    // The first region starts at (2, 2) and covers texels 2 to 5 each way, so its middle is (4, 4)
    // / size, where a filtered read meets only 255s.
    const AtlasUv uv = UvOf(*solid);
    solidUv_ = (uv.min + uv.max) * 0.5f;
}

std::optional<AtlasRect> Atlas::Allocate(int width, int height) {
    const int w = width + kGutter;
    const int h = height + kGutter;
    if (width <= 0 || height <= 0 || w + kGutter > width_) return std::nullopt;
    // A full shelf is left for good: the next begins below its tallest region, and the space
    // remaining on its right is not revisited.
    if (shelfX_ + w + kGutter > width_) {
        shelfY_ += shelfHeight_;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (shelfY_ + h + kGutter > height_) return std::nullopt;
    const AtlasRect rect{shelfX_ + kGutter, shelfY_ + kGutter, width, height};
    shelfX_ += w;
    shelfHeight_ = std::max(shelfHeight_, h);
    return rect;
}

void Atlas::Write(const AtlasRect& region, std::span<const std::uint8_t> texels) {
    assert(texels.size() >= static_cast<std::size_t>(region.width * region.height));
    for (int row = 0; row < region.height; ++row) {
        const auto* from = texels.data() + static_cast<std::size_t>(row * region.width);
        auto* to = texels_.data() + static_cast<std::size_t>((region.y + row) * width_ + region.x);
        std::copy_n(from, region.width, to);
    }
    // Equal ends mean nothing is pending. Otherwise one span covers both writes, so rows 2 to 6
    // and 40 to 50 become 2 to 50.
    if (dirtyBegin_ == dirtyEnd_) {
        dirtyBegin_ = region.y;
        dirtyEnd_ = region.y + region.height;
    } else {
        dirtyBegin_ = std::min(dirtyBegin_, region.y);
        dirtyEnd_ = std::max(dirtyEnd_, region.y + region.height);
    }
}

AtlasUv Atlas::UvOf(const AtlasRect& region) const {
    const Vec2 size{static_cast<float>(width_), static_cast<float>(height_)};
    return {Vec2(static_cast<float>(region.x), static_cast<float>(region.y)) / size,
            Vec2(static_cast<float>(region.x + region.width), static_cast<float>(region.y + region.height)) / size};
}

std::optional<std::pair<int, int>> Atlas::TakeDirtyRows() {
    if (dirtyBegin_ == dirtyEnd_) return std::nullopt;
    const std::pair rows{dirtyBegin_, dirtyEnd_};
    dirtyBegin_ = dirtyEnd_ = 0;
    return rows;
}

}  // namespace platform
