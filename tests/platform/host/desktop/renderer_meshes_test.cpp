// The built-in meshes: well formed, wound outward (the renderer culls by it), and sized as
// scenes expect.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "platform/host/desktop/renderer_meshes.h"

using namespace platform;

namespace {

struct Bounds {
    Vec3 min{INFINITY};
    Vec3 max{-INFINITY};
};

Bounds BoundsOf(const MeshData& mesh) {
    Bounds b;
    for (const MeshVertex& v : mesh.vertices) {
        b.min = glm::min(b.min, v.position);
        b.max = glm::max(b.max, v.position);
    }
    return b;
}

// Divergence theorem: positive when every face points out.
float SignedVolume(const MeshData& mesh) {
    double volume = 0.0;
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
        const Vec3 a = mesh.vertices[mesh.indices[i]].position;
        const Vec3 b = mesh.vertices[mesh.indices[i + 1]].position;
        const Vec3 c = mesh.vertices[mesh.indices[i + 2]].position;
        volume += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return static_cast<float>(volume);
}

// Closed and consistently wound: each edge, by position, is walked once each way.
bool ClosedAndConsistent(const MeshData& mesh) {
    auto key = [](Vec3 p) {
        return std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f));
    };
    std::map<std::pair<decltype(key(Vec3())), decltype(key(Vec3()))>, int> edges;
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
        for (int e = 0; e < 3; ++e) {
            const Vec3 from = mesh.vertices[mesh.indices[i + e]].position;
            const Vec3 to = mesh.vertices[mesh.indices[i + (e + 1) % 3]].position;
            ++edges[{key(from), key(to)}];
        }
    }
    for (const auto& [edge, count] : edges) {
        const auto reverse = edges.find({edge.second, edge.first});
        if (count != 1 || reverse == edges.end() || reverse->second != 1) return false;
    }
    return true;
}

TEST(RendererMeshes, EveryKindIsWellFormedAndWoundOutward) {
    for (std::size_t k = 0; k < 2 * kMeshKindCount; ++k) {
        const auto kind = static_cast<MeshKind>(k % kMeshKindCount);
        const bool far = k >= kMeshKindCount;
        if (far && !HasFarForm(kind)) continue;
        SCOPED_TRACE(std::string(MeshKindName(kind)) + (far ? " far" : ""));
        const MeshData mesh = far ? BuildFarMesh(kind) : BuildMesh(kind);
        if (far && mesh.indices.empty()) continue;  // not drawn far away
        ASSERT_FALSE(mesh.indices.empty());
        ASSERT_EQ(mesh.indices.size() % 3, 0u);
        for (const std::uint16_t i : mesh.indices) ASSERT_LT(i, mesh.vertices.size());
        for (const MeshVertex& v : mesh.vertices) ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
        for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
            const MeshVertex& a = mesh.vertices[mesh.indices[i]];
            const MeshVertex& b = mesh.vertices[mesh.indices[i + 1]];
            const MeshVertex& c = mesh.vertices[mesh.indices[i + 2]];
            const Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
            ASSERT_GT(glm::length(face), 0.0f) << "degenerate triangle " << i / 3;
            // The winding and the normals used for light agree.
            ASSERT_GT(glm::dot(face, a.normal + b.normal + c.normal), 0.0f) << "triangle " << i / 3;
        }
    }
}

TEST(RendererMeshes, PrimitivesAreClosedWithTheirUsualSizeAndVolume) {
    struct Case {
        MeshKind kind;
        Vec3 min, max;
        float volume;  // of the ideal shape; low-poly ones come in a little under
    };
    constexpr float pi = 3.14159265f;
    for (const Case& c :
         {Case{MeshKind::Cube, Vec3(-0.5f), Vec3(0.5f), 1.0f},
          Case{MeshKind::Sphere, Vec3(-0.5f), Vec3(0.5f), 4.0f / 3.0f * pi * 0.125f},
          Case{MeshKind::Capsule, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}, pi * 0.25f + 4.0f / 3.0f * pi * 0.125f},
          Case{MeshKind::Cylinder, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}, pi * 0.25f * 2.0f},
          Case{MeshKind::Cone, Vec3(-0.5f), Vec3(0.5f), pi * 0.25f / 3.0f}}) {
        SCOPED_TRACE(std::string(MeshKindName(c.kind)));
        const MeshData mesh = BuildMesh(c.kind);
        const Bounds b = BoundsOf(mesh);
        for (int axis = 0; axis < 3; ++axis) {
            // Polygons of ten or more sides reach within 3% of the round shape.
            EXPECT_NEAR(b.min[axis], c.min[axis], 0.03f) << axis;
            EXPECT_NEAR(b.max[axis], c.max[axis], 0.03f) << axis;
        }
        EXPECT_TRUE(ClosedAndConsistent(mesh));
        EXPECT_GT(SignedVolume(mesh), c.volume * 0.85f);
        EXPECT_LE(SignedVolume(mesh), c.volume * 1.001f);
    }
}

TEST(RendererMeshes, PiecesAndFiguresHaveTheSizesScenesScaleThemFrom) {
    struct Case {
        MeshKind kind;
        Vec3 min, max;
        float tolerance;
        bool fillsDepth = true;
    };
    for (const Case& c :
         {Case{MeshKind::Plane, {-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f}, 0.0f},
          Case{MeshKind::Quad, {-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, 0.0f},
          Case{MeshKind::Step, Vec3(-0.5f), Vec3(0.5f), 1e-5f},
          Case{MeshKind::Character, Vec3(-0.5f), Vec3(0.5f), 0.15f, false},
          Case{MeshKind::Gun, Vec3(-0.5f), Vec3(0.5f), 1e-5f},
          Case{MeshKind::Bullet, {-0.02f, -0.015f, -0.13f}, {0.02f, 0.015f, 0.13f}, 1e-5f},
          Case{MeshKind::Confetti, {-0.3f, -0.15f, 0.0f}, {0.3f, 0.15f, 0.0f}, 1e-5f},
          Case{MeshKind::Gate, {-2.0f, 0.0f, -0.08f}, {2.0f, 3.0f, 0.08f}, 1e-5f},
          Case{MeshKind::Castle, {-4.25f, 0.0f, -2.2f}, {4.25f, 7.0f, 2.0f}, 0.05f},
          // A pit lies on the track: nothing of it may sink under the track's top.
          Case{MeshKind::Pit, {-0.5f, 0.0f, -0.5f}, {0.5f, 0.05f, 0.5f}, 1e-5f},
          Case{MeshKind::Barrier, Vec3(-0.5f), Vec3(0.5f), 1e-5f}, Case{MeshKind::Curb, Vec3(-0.5f), Vec3(0.5f), 1e-5f},
          Case{MeshKind::Tree, Vec3(-0.5f), Vec3(0.5f), 0.06f}}) {
        SCOPED_TRACE(std::string(MeshKindName(c.kind)));
        const Bounds b = BoundsOf(BuildMesh(c.kind));
        for (int axis = 0; axis < (c.fillsDepth ? 3 : 2); ++axis) {
            EXPECT_NEAR(b.min[axis], c.min[axis], c.tolerance) << axis;
            EXPECT_NEAR(b.max[axis], c.max[axis], c.tolerance) << axis;
        }
        EXPECT_GE(b.min.z, c.min.z - c.tolerance);
        EXPECT_LE(b.max.z, c.max.z + c.tolerance);
    }
    // Figures stand exactly on the box's floor, so a prefab's offset puts their feet on the ground.
    EXPECT_NEAR(BoundsOf(BuildMesh(MeshKind::Character)).min.y, -0.5f, 1e-5f);
    EXPECT_NEAR(BoundsOf(BuildFarMesh(MeshKind::Character)).min.y, -0.5f, 1e-5f);
    EXPECT_NEAR(BoundsOf(BuildFarMesh(MeshKind::Character)).max.y, 0.5f, 0.02f) << "as tall far as near";
    EXPECT_EQ(BuildMesh(MeshKind::Plane).vertices[0].normal, Vec3(0, 1, 0));
    // Quads face the camera that looks along +z.
    EXPECT_EQ(BuildMesh(MeshKind::Quad).vertices[0].normal, Vec3(0, 0, -1));
}

TEST(RendererMeshes, EachBossStageStandsOnTheGroundThreeToFiveMembersHighWithAShapeOfItsOwn) {
    // A member is its figure's 0.45 (the prefabs' scale); a boss is full size.
    constexpr float member = 0.45f;
    std::vector<Bounds> seen;
    for (const MeshKind kind : {MeshKind::Boss, MeshKind::BossKnight, MeshKind::BossGolem, MeshKind::BossWarlord}) {
        SCOPED_TRACE(std::string(MeshKindName(kind)));
        const MeshData mesh = BuildMesh(kind);
        const Bounds b = BoundsOf(mesh);
        EXPECT_NEAR(b.min.y, 0.0f, 1e-5f) << "feet on the ground";
        EXPECT_GE(b.max.y, 3.0f * member);
        EXPECT_LE(b.max.y, 5.0f * member);
        // The barrel (the prefab's part, z 0.3 to 0.9 at y 0.25) comes out of the figure's breech.
        EXPECT_LT(b.max.z, 0.6f);
        for (const Bounds& other : seen) {
            EXPECT_GT(glm::length(b.max - other.max) + glm::length(b.min - other.min), 0.2f) << "an outline of its own";
        }
        seen.push_back(b);
        EXPECT_TRUE(ShadowFootprint(kind).has_value());
    }
}

// What a crowd costs to draw: the member (figure and gun) near and far, the bullets it fires.
TEST(RendererMeshes, ACrowdIsCheapNearCheaperFarAndItsBulletsAreAFewTriangles) {
    const auto triangles = [](const MeshData& m) { return m.triangleCount(); };
    EXPECT_LE(triangles(BuildMesh(MeshKind::Character)) + triangles(BuildMesh(MeshKind::Gun)), 60u);
    EXPECT_LE(triangles(BuildFarMesh(MeshKind::Character)) + triangles(BuildFarMesh(MeshKind::Gun)), 20u);
    EXPECT_LT(triangles(BuildFarMesh(MeshKind::Character)), triangles(BuildMesh(MeshKind::Character)));
    EXPECT_LE(triangles(BuildMesh(MeshKind::Bullet)), 4u);
    EXPECT_LE(triangles(BuildMesh(MeshKind::Shadow)), 2u);
    EXPECT_FALSE(HasFarForm(MeshKind::Bullet)) << "a tracer is as cheap as it gets";
    EXPECT_FALSE(HasFarForm(MeshKind::Boss));
    // Shared vertices: a box is its 8 corners, a figure fewer vertices than triangles.
    EXPECT_EQ(BuildMesh(MeshKind::Cube).vertices.size(), 8u);
    for (const MeshKind kind : {MeshKind::Character, MeshKind::Tree, MeshKind::Castle, MeshKind::Boss}) {
        const MeshData mesh = BuildMesh(kind);
        EXPECT_TRUE(mesh.flat);
        EXPECT_LT(mesh.vertices.size(), mesh.triangleCount()) << MeshKindName(kind);
    }
}

}  // namespace
