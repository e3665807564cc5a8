// The renderer's low-poly meshes, built in code. Most fill the unit box [-0.5, 0.5]³, centred,
// so a scene's scale is the object's size, as with Cube:
//   Cube, Sphere (diameter 1), Capsule and Cylinder (upright), Cone (apex up), Step (a block
//   with a lighter top), Character and Boss (figures facing +z, modelled about half as wide as
//   tall: scaled 0.22 × 0.45 × 0.22, or 1 × 2 × 1, they keep their shape; guns are the
//   prefabs' own parts); Plane (1 × 1 on XZ facing +y); Quad and Particle (1 × 1 on XY facing
//   −z); Bullet (0.1 wide, 0.3 long along +z); Pit (1 × 1 on XZ from y = 0 to 0.05: a
//   hole painted on what it lies on, a lip around a far wall and a floor); Barrier (posts and a
//   striped board); Curb (a kerb striped along z, scaled to its track's length); Tree (a fir).
// Two are full size, standing on y = 0: Gate (4 wide, 3 high, as the gate's trigger) and Castle
// (8.5 wide, 7 high, its door facing −z).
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
    // that towards rgb alone, opaque (a fixed colour such as a gun's dark grey or a gate's
    // frame, which stays solid when the instance colour is see-through).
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
