// The flat pictures sprites name, as signed distance fields. A picture spans the square
// [-1, 1]² (y up); shapes point up where they point at all.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/types.h"
#include "platform/render/sprite.h"

namespace platform {

// Distance from `p` to the shape's edge in picture units; negative inside. Exact for the
// geometric shapes, a close bound for the splats.
[[nodiscard]] float ShapeDistance(SpriteShape shape, Vec2 p);

// `size` × `size` atlas texels of the whole picture, first row at the top: 128 on the edge,
// rising inside, falling outside by 128 over `spread` texels.
[[nodiscard]] std::vector<std::uint8_t> RasteriseShape(SpriteShape shape, int size, float spread);

}  // namespace platform
