// The renderer's low-poly meshes, built in code. Most fill the unit box [-0.5, 0.5]³, centred,
// so a scene's scale is the object's size, as with Cube:
//   Cube, Sphere (diameter 1), Capsule and Cylinder (upright), Cone (apex up), Step (a block
//   with a lighter top), Character (a figure facing +z, modelled about half as wide as tall:
//   scaled 0.22 × 0.45 × 0.22 it keeps its shape), Gun (a rifle's box, scaled as the prefabs
//   do); Plane (1 × 1 on XZ facing +y); Quad, Particle and Shadow (1 × 1 on XY facing −z);
//   Confetti (a two-sided 0.6 × 0.3 paper on XY); Bullet (a tracer 0.04 wide, 0.26 long along
//   +z); Pit (1 × 1 on XZ from y = 0 to 0.05: a hole painted on what it lies on, a lip around a
//   far wall and a floor); Barrier (posts and a striped board); Curb (a kerb striped along z,
//   scaled to its track's length); Tree (a fir).
// Full size, standing on y = 0: Gate (4 wide, 3 high, as the gate's trigger), Castle (8.5 wide,
// 7 high, its door facing −z) and the four bosses, Boss, BossKnight, BossGolem and BossWarlord
// (1.6 to 2.2 high, facing +z, holding the breech of a cannon whose barrel is the boss prefab's
// own part, low and in front at (0, 0.25, 0.3 to 0.9)).
// Axes are the scene's (+x right, +y up, +z forward), a left-handed frame.
//
// Every mesh but the round ones (Sphere, Capsule) shares its vertices between faces and is
// shaded flat by the renderer from the surface itself, so a box is 8 vertices, not 24.
#pragma once

#include <cstdint>
#include <optional>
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
    // Shaded with one normal per face, worked out from the surface; the vertex normals (the
    // average of the faces around) are then only a fallback.
    bool flat = false;

    [[nodiscard]] std::size_t triangleCount() const { return indices.size() / 3; }
};

[[nodiscard]] MeshData BuildMesh(MeshKind kind);

// Far from the camera a crowd's figures need fewer triangles. A kind with a far form is drawn
// with it from kFarDistance world units on; an empty far form is not drawn there at all.
inline constexpr float kFarDistance = 12.0f;
[[nodiscard]] bool HasFarForm(MeshKind kind);
[[nodiscard]] MeshData BuildFarMesh(MeshKind kind);

// Where a figure's blob shadow lies, in the mesh's own units: under `centre`, `halfSize` across
// (x) and along (z). Kinds without one cast none.
struct Footprint {
    Vec3 centre{0.0f};
    Vec2 halfSize{0.0f};
};
[[nodiscard]] std::optional<Footprint> ShadowFootprint(MeshKind kind);

}  // namespace platform
