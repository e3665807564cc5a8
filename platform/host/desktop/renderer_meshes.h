// The renderer's low-poly meshes, built in code. Sizes follow the usual primitive
// conventions so scene scales read the same everywhere:
//   Cube 1×1×1, Sphere diameter 1, Capsule and Cylinder 2 high with radius 0.5, Cone 1 high
//   (apex up), all centred; Plane 10×10 on XZ facing +y; Quad and Particle 1×1 on XY facing −z.
//   Character (1.8 high), Boss (3 high), Castle (8 wide, 7 high) and Step (1×1×1) stand on
//   y = 0; Gate is a 1×1 frame standing on y = 0; Bullet is 0.5 long along +z. Figures face +z.
// Axes are the scene's (+x right, +y up, +z forward), a left-handed frame.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/types.h"
#include "platform/render/mesh_kind.h"

namespace platform {

struct MeshVertex {
    Vec3 position{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    // How the instance colour shows on this vertex: rgb multiplies it, and `a` blends from
    // that towards rgb alone (a fixed colour such as a gun's dark grey).
    Vec4 paint{1.0f, 1.0f, 1.0f, 0.0f};
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    // Triangles wound so that cross(b − a, c − a) points out of the shape. In the scene's
    // left-handed frame that is clockwise on screen, which the renderer takes as the front.
    std::vector<std::uint16_t> indices;

    [[nodiscard]] std::size_t triangleCount() const { return indices.size() / 3; }
};

[[nodiscard]] MeshData BuildMesh(MeshKind kind);

}  // namespace platform
