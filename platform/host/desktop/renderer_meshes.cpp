#include "platform/host/desktop/renderer_meshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <utility>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

namespace platform {

namespace {

constexpr Vec4 kOwnColour{1.0f, 1.0f, 1.0f, 0.0f};
constexpr Vec4 kFrameWhite{1.2f, 1.2f, 1.2f, 1.0f};
constexpr Vec4 kRoofRed{0.72f, 0.18f, 0.16f, 1.0f};
constexpr Vec4 kDoorBrown{0.30f, 0.18f, 0.10f, 1.0f};
constexpr Vec4 kBone{0.93f, 0.88f, 0.74f, 1.0f};
constexpr Vec4 kShadeDark{0.75f, 0.75f, 0.75f, 0.0f};
constexpr Vec4 kShadeLight{1.2f, 1.2f, 1.2f, 0.0f};
constexpr Vec4 kStripeWhite{0.94f, 0.94f, 0.92f, 1.0f};
constexpr Vec4 kSteel{0.28f, 0.29f, 0.32f, 1.0f};
constexpr Vec4 kPitLip{0.46f, 0.44f, 0.43f, 1.0f};
constexpr Vec4 kPitWallTop{0.50f, 0.40f, 0.31f, 1.0f};
constexpr Vec4 kPitWallFoot{0.13f, 0.10f, 0.09f, 1.0f};
constexpr Vec4 kBark{0.42f, 0.29f, 0.18f, 1.0f};

// One point of a profile turned around the y axis: radius, height and the profile's normal.
struct ProfilePoint {
    float radius;
    float y;
    Vec2 normal;  // (outward, up)
};

class MeshBuilder {
public:
    void SetPaint(Vec4 paint) { paint_ = paint; }
    void SetTransform(const Mat4& m) {
        transform_ = m;
        normalMatrix_ = glm::transpose(glm::inverse(glm::mat3(m)));
    }

    void Box(Vec3 centre, Vec3 size) {
        const Vec3 h = size * 0.5f;
        // Each face as (normal, u, v) with cross(u, v) = normal.
        const std::array<std::array<Vec3, 3>, 6> faces{{
            {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)},
            {Vec3(-1, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0)},
            {Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(1, 0, 0)},
            {Vec3(0, -1, 0), Vec3(1, 0, 0), Vec3(0, 0, 1)},
            {Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(0, 1, 0)},
            {Vec3(0, 0, -1), Vec3(0, 1, 0), Vec3(1, 0, 0)},
        }};
        for (const auto& [n, u, v] : faces) {
            const Vec3 c = centre + n * h;
            const Vec3 du = u * h;
            const Vec3 dv = v * h;
            const auto a = Vertex(c - du - dv, n);
            const auto b = Vertex(c + du - dv, n);
            const auto cc = Vertex(c + du + dv, n);
            const auto d = Vertex(c - du + dv, n);
            Triangle(a, b, cc);
            Triangle(a, cc, d);
        }
    }

    // Turns a profile, listed from top to bottom, around the y axis through `base`.
    void Lathe(Vec3 base, std::span<const ProfilePoint> profile, int segments) {
        const auto first = static_cast<std::uint16_t>(vertices_.size());
        const auto stride = static_cast<std::uint16_t>(segments + 1);
        for (const ProfilePoint& p : profile) {
            for (int j = 0; j <= segments; ++j) {
                const float phi = 2.0f * std::numbers::pi_v<float> * static_cast<float>(j) / static_cast<float>(segments);
                const float c = std::cos(phi);
                const float s = std::sin(phi);
                Vertex(base + Vec3(p.radius * c, p.y, p.radius * s), Vec3(p.normal.x * c, p.normal.y, p.normal.x * s));
            }
        }
        for (std::size_t k = 0; k + 1 < profile.size(); ++k) {
            for (int j = 0; j < segments; ++j) {
                const auto p00 = static_cast<std::uint16_t>(first + k * stride + j);
                const auto p01 = static_cast<std::uint16_t>(p00 + 1);
                const auto p10 = static_cast<std::uint16_t>(p00 + stride);
                const auto p11 = static_cast<std::uint16_t>(p10 + 1);
                Triangle(p10, p00, p01);
                Triangle(p10, p01, p11);
            }
        }
    }

    void Sphere(Vec3 centre, float radius, int rings, int segments) {
        std::vector<ProfilePoint> profile;
        for (int i = 0; i <= rings; ++i) {
            const float theta = std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(rings);
            const Vec2 n{std::sin(theta), std::cos(theta)};
            profile.push_back({radius * n.x, radius * n.y, n});
        }
        Lathe(centre, profile, segments);
    }

    // Two hemispheres joined by a cylinder; `height` is the whole length, ends included.
    void Capsule(Vec3 centre, float radius, float height, int capRings, int segments) {
        const float half = std::max(0.0f, height * 0.5f - radius);
        std::vector<ProfilePoint> profile;
        for (int i = 0; i <= capRings; ++i) {
            const float theta = 0.5f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(capRings);
            const Vec2 n{std::sin(theta), std::cos(theta)};
            profile.push_back({radius * n.x, half + radius * n.y, n});
        }
        for (int i = 0; i <= capRings; ++i) {
            const float theta =
                0.5f * std::numbers::pi_v<float> * (1.0f + static_cast<float>(i) / static_cast<float>(capRings));
            const Vec2 n{std::sin(theta), std::cos(theta)};
            profile.push_back({radius * n.x, -half + radius * n.y, n});
        }
        Lathe(centre, profile, segments);
    }

    // Standing on `base`, capped both ends; repeated profile points give the hard rims.
    void Cylinder(Vec3 base, float radius, float height, int segments) {
        const std::array<ProfilePoint, 6> profile{{
            {0.0f, height, {0, 1}},
            {radius, height, {0, 1}},
            {radius, height, {1, 0}},
            {radius, 0.0f, {1, 0}},
            {radius, 0.0f, {0, -1}},
            {0.0f, 0.0f, {0, -1}},
        }};
        Lathe(base, profile, segments);
    }

    void Cone(Vec3 base, float radius, float height, int segments) {
        const Vec2 slant = glm::normalize(Vec2(height, radius));
        const std::array<ProfilePoint, 4> profile{{
            {0.0f, height, slant},
            {radius, 0.0f, slant},
            {radius, 0.0f, {0, -1}},
            {0.0f, 0.0f, {0, -1}},
        }};
        Lathe(base, profile, segments);
    }

    // A flat rectangle through `centre` spanned by u and v (half extents); faces cross(u, v).
    void Rectangle(Vec3 centre, Vec3 u, Vec3 v) {
        const Vec3 n = glm::normalize(glm::cross(u, v));
        const auto a = Vertex(centre - u - v, n);
        const auto b = Vertex(centre + u - v, n);
        const auto c = Vertex(centre + u + v, n);
        const auto d = Vertex(centre - u + v, n);
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

    // A flat quad facing up at height y; corners and paints go near-left, near-right,
    // far-right, far-left (x right, z far).
    void FlatQuad(float y, const std::array<Vec2, 4>& xz, const std::array<Vec4, 4>& paints) {
        std::array<std::uint16_t, 4> v{};
        for (std::size_t i = 0; i < 4; ++i) {
            SetPaint(paints[i]);
            v[i] = Vertex({xz[i].x, y, xz[i].y}, {0.0f, 1.0f, 0.0f});
        }
        Triangle(v[0], v[2], v[1]);
        Triangle(v[0], v[3], v[2]);
    }

    MeshData Take() { return {std::move(vertices_), std::move(indices_)}; }

private:
    std::uint16_t Vertex(Vec3 position, Vec3 normal) {
        const Vec3 p = Vec3(transform_ * Vec4(position, 1.0f));
        const float len = glm::length(normal);
        const Vec3 n = len > 0.0f ? glm::normalize(normalMatrix_ * (normal / len)) : Vec3(0, 1, 0);
        vertices_.push_back({p, n, paint_});
        return static_cast<std::uint16_t>(vertices_.size() - 1);
    }

    // Triangles that collapse (poles, repeated rim points) are left out.
    void Triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
        const Vec3 pa = vertices_[a].position;
        const Vec3 area = glm::cross(vertices_[b].position - pa, vertices_[c].position - pa);
        if (glm::dot(area, area) < 1e-14f) return;
        indices_.insert(indices_.end(), {a, b, c});
    }

    std::vector<MeshVertex> vertices_;
    std::vector<std::uint16_t> indices_;
    Vec4 paint_ = kOwnColour;
    Mat4 transform_{1.0f};
    glm::mat3 normalMatrix_{1.0f};
};

// One normal per face, for the faceted look.
MeshData Faceted(MeshData smooth) {
    MeshData out;
    out.vertices.reserve(smooth.indices.size());
    out.indices.reserve(smooth.indices.size());
    for (std::size_t i = 0; i + 2 < smooth.indices.size(); i += 3) {
        const MeshVertex& a = smooth.vertices[smooth.indices[i]];
        const MeshVertex& b = smooth.vertices[smooth.indices[i + 1]];
        const MeshVertex& c = smooth.vertices[smooth.indices[i + 2]];
        const Vec3 n = glm::normalize(glm::cross(b.position - a.position, c.position - a.position));
        for (const MeshVertex* v : {&a, &b, &c}) {
            out.indices.push_back(static_cast<std::uint16_t>(out.vertices.size()));
            out.vertices.push_back({v->position, n, v->paint});
        }
    }
    return out;
}

// Figures are modelled standing on y = 0, `width` wide for a height of 1, then fitted into the
// unit box; scaled back to that width (the prefabs scale them about half as wide as tall) they
// keep their shape.
Mat4 IntoUnitBox(float width) {
    return glm::scale(Mat4(1.0f), {1.0f / width, 1.0f, 1.0f / width}) * glm::translate(Mat4(1.0f), {0.0f, -0.5f, 0.0f});
}

MeshData Character() {
    MeshBuilder b;
    b.SetTransform(IntoUnitBox(0.49f));
    b.Box({-0.06f, 0.16f, 0.0f}, {0.09f, 0.32f, 0.11f});
    b.Box({0.06f, 0.16f, 0.0f}, {0.09f, 0.32f, 0.11f});
    // Few sides: crowds are hundreds strong, and the faceted look wants them anyway.
    b.Capsule({0.0f, 0.5f, 0.0f}, 0.12f, 0.44f, 2, 6);
    b.Sphere({0.0f, 0.87f, 0.0f}, 0.13f, 4, 6);
    // Both arms reach forward to where the prefabs hold a gun.
    b.Box({0.15f, 0.64f, 0.1f}, {0.07f, 0.07f, 0.24f});
    b.Box({-0.15f, 0.64f, 0.1f}, {0.07f, 0.07f, 0.24f});
    return Faceted(b.Take());
}

MeshData Boss() {
    MeshBuilder b;
    b.SetTransform(IntoUnitBox(0.5f));
    b.SetPaint(kShadeDark);
    b.Box({-0.08f, 0.15f, 0.0f}, {0.13f, 0.3f, 0.18f});
    b.Box({0.08f, 0.15f, 0.0f}, {0.13f, 0.3f, 0.18f});
    b.SetPaint(kOwnColour);
    b.Box({0.0f, 0.5f, 0.0f}, {0.34f, 0.42f, 0.28f});
    b.Box({-0.21f, 0.5f, 0.03f}, {0.08f, 0.38f, 0.13f});
    b.Box({0.21f, 0.5f, 0.03f}, {0.08f, 0.38f, 0.13f});
    b.SetPaint(kShadeLight);
    b.Box({0.0f, 0.82f, 0.02f}, {0.2f, 0.22f, 0.22f});
    b.SetPaint(kBone);
    b.Cone({-0.07f, 0.93f, 0.02f}, 0.03f, 0.07f, 6);
    b.Cone({0.07f, 0.93f, 0.02f}, 0.03f, 0.07f, 6);
    return Faceted(b.Take());
}

MeshData Castle() {
    MeshBuilder b;
    b.Box({0.0f, 2.0f, 0.0f}, {5.0f, 4.0f, 4.0f});
    for (float x : {-2.0f, -1.0f, 0.0f, 1.0f, 2.0f}) b.Box({x, 4.25f, -1.8f}, {0.5f, 0.5f, 0.4f});
    for (float x : {-3.0f, 3.0f}) {
        b.SetPaint(kOwnColour);
        b.Cylinder({x, 0.0f, -1.0f}, 1.0f, 5.2f, 10);
        b.SetPaint(kRoofRed);
        b.Cone({x, 5.2f, -1.0f}, 1.25f, 1.8f, 10);
    }
    b.SetPaint(kDoorBrown);
    b.Box({0.0f, 1.0f, -2.02f}, {1.4f, 2.0f, 0.1f});
    return Faceted(b.Take());
}

// Full size: the gate a half of the crowd runs through, as its trigger is.
MeshData Gate() {
    MeshBuilder b;
    b.SetPaint(kFrameWhite);
    b.Box({-1.92f, 1.5f, 0.0f}, {0.16f, 3.0f, 0.16f});
    b.Box({1.92f, 1.5f, 0.0f}, {0.16f, 3.0f, 0.16f});
    b.Box({0.0f, 2.92f, 0.0f}, {4.0f, 0.16f, 0.16f});
    b.SetPaint(kOwnColour);
    b.Box({0.0f, 1.42f, 0.0f}, {3.68f, 2.84f, 0.04f});
    return b.Take();
}

MeshData Bullet() {
    MeshBuilder b;
    // Lengthwise along +z: turn the y axis onto z.
    b.SetTransform(glm::rotate(Mat4(1.0f), std::numbers::pi_v<float> * 0.5f, Vec3(1, 0, 0)));
    b.Capsule({0.0f, 0.0f, 0.0f}, 0.05f, 0.3f, 2, 6);
    return b.Take();
}

MeshData Step() {
    MeshBuilder b;
    b.Box({0.0f, -0.05f, 0.0f}, {1.0f, 0.9f, 1.0f});
    b.SetPaint(kShadeLight);
    b.Box({0.0f, 0.45f, 0.0f}, {1.0f, 0.1f, 1.0f});
    return b.Take();
}

// A hole in the track, flat on it so that it needs no cut: a raised lip, and inside it the
// far wall (lit at the top, dark at the foot) over a floor in the pit's own colour. The
// camera always looks from behind, so the far wall is the one a real hole would show.
MeshData Pit() {
    MeshBuilder b;
    constexpr float kLipX = 0.06f;  // of the unit width; pits are wider than long
    constexpr float kLipZ = 0.05f;
    constexpr float kLipHeight = 0.05f;
    constexpr float inX = 0.5f - kLipX;
    constexpr float inZ = 0.5f - kLipZ;
    b.SetPaint(kPitLip);
    b.Box({0.0f, kLipHeight * 0.5f, 0.5f - kLipZ * 0.5f}, {1.0f, kLipHeight, kLipZ});
    b.Box({0.0f, kLipHeight * 0.5f, -0.5f + kLipZ * 0.5f}, {1.0f, kLipHeight, kLipZ});
    b.Box({0.5f - kLipX * 0.5f, kLipHeight * 0.5f, 0.0f}, {kLipX, kLipHeight, 1.0f - 2.0f * kLipZ});
    b.Box({-0.5f + kLipX * 0.5f, kLipHeight * 0.5f, 0.0f}, {kLipX, kLipHeight, 1.0f - 2.0f * kLipZ});
    // The far wall takes the far part; the side walls are narrow bevels beside the floor.
    constexpr float foot = 0.1f;
    constexpr float side = 0.05f;
    constexpr float y = 0.002f;
    b.FlatQuad(y, {{{-inX, foot}, {inX, foot}, {inX, inZ}, {-inX, inZ}}}, {kPitWallFoot, kPitWallFoot, kPitWallTop, kPitWallTop});
    b.FlatQuad(y, {{{-inX + side, -inZ}, {inX - side, -inZ}, {inX - side, foot}, {-inX + side, foot}}},
               {kOwnColour, kOwnColour, kOwnColour, kOwnColour});
    b.FlatQuad(y, {{{-inX, -inZ}, {-inX + side, -inZ}, {-inX + side, foot}, {-inX, foot}}},
               {kPitWallTop, kPitWallFoot, kPitWallFoot, kPitWallTop});
    b.FlatQuad(y, {{{inX - side, -inZ}, {inX, -inZ}, {inX, foot}, {inX - side, foot}}},
               {kPitWallFoot, kPitWallTop, kPitWallTop, kPitWallFoot});
    return b.Take();
}

// A road barrier: two steel posts and a board striped in white and its own colour.
MeshData Barrier() {
    MeshBuilder b;
    b.SetPaint(kSteel);
    b.Box({-0.45f, 0.0f, 0.0f}, {0.1f, 1.0f, 1.0f});
    b.Box({0.45f, 0.0f, 0.0f}, {0.1f, 1.0f, 1.0f});
    b.Box({0.0f, -0.38f, 0.0f}, {0.8f, 0.12f, 0.3f});
    constexpr int kStripes = 7;
    constexpr float width = 0.8f / kStripes;
    for (int i = 0; i < kStripes; ++i) {
        b.SetPaint(i % 2 == 0 ? kOwnColour : kStripeWhite);
        b.Box({-0.4f + width * (static_cast<float>(i) + 0.5f), 0.15f, 0.0f}, {width, 0.62f, 0.6f});
    }
    return b.Take();
}

// A kerb along a track's edge, its own colour striped with white; scaled to the track's length.
MeshData Curb() {
    MeshBuilder b;
    constexpr int kStripes = 48;
    constexpr float length = 1.0f / kStripes;
    for (int i = 0; i < kStripes; ++i) {
        b.SetPaint(i % 2 == 0 ? kOwnColour : kStripeWhite);
        b.Box({0.0f, 0.0f, -0.5f + length * (static_cast<float>(i) + 0.5f)}, {1.0f, 1.0f, length});
    }
    return b.Take();
}

// A fir: a bark trunk under two cones of its own colour.
MeshData Tree() {
    MeshBuilder b;
    b.SetPaint(kBark);
    b.Cylinder({0.0f, -0.5f, 0.0f}, 0.07f, 0.3f, 6);
    b.SetPaint(kOwnColour);
    b.Cone({0.0f, -0.26f, 0.0f}, 0.5f, 0.5f, 7);
    b.SetPaint(kShadeLight);
    b.Cone({0.0f, 0.04f, 0.0f}, 0.38f, 0.46f, 7);
    return Faceted(b.Take());
}

}  // namespace

MeshData BuildMesh(MeshKind kind) {
    MeshBuilder b;
    switch (kind) {
        case MeshKind::Cube: b.Box(Vec3(0.0f), Vec3(1.0f)); return b.Take();
        case MeshKind::Sphere: b.Sphere(Vec3(0.0f), 0.5f, 8, 12); return b.Take();
        case MeshKind::Capsule: b.Capsule(Vec3(0.0f), 0.5f, 2.0f, 4, 12); return b.Take();
        case MeshKind::Cylinder: b.Cylinder({0.0f, -1.0f, 0.0f}, 0.5f, 2.0f, 12); return Faceted(b.Take());
        case MeshKind::Cone: b.Cone({0.0f, -0.5f, 0.0f}, 0.5f, 1.0f, 10); return Faceted(b.Take());
        case MeshKind::Plane: b.Rectangle(Vec3(0.0f), {0, 0, 0.5f}, {0.5f, 0, 0}); return b.Take();
        case MeshKind::Quad:
        case MeshKind::Particle: b.Rectangle(Vec3(0.0f), {0, 0.5f, 0}, {0.5f, 0, 0}); return b.Take();
        case MeshKind::Character: return Character();
        case MeshKind::Bullet: return Bullet();
        case MeshKind::Gate: return Gate();
        case MeshKind::Castle: return Castle();
        case MeshKind::Boss: return Boss();
        case MeshKind::Step: return Step();
        case MeshKind::Pit: return Pit();
        case MeshKind::Barrier: return Barrier();
        case MeshKind::Curb: return Curb();
        case MeshKind::Tree: return Tree();
    }
    return b.Take();
}

}  // namespace platform
