#include "platform/host/desktop/renderer_meshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <span>
#include <tuple>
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
constexpr Vec4 kGold{0.95f, 0.74f, 0.22f, 1.0f};
constexpr Vec4 kGlowYellow{1.6f, 1.4f, 0.4f, 1.0f};
constexpr Vec4 kGlowRed{1.6f, 0.25f, 0.15f, 1.0f};
constexpr Vec4 kVisor{0.05f, 0.05f, 0.07f, 1.0f};
constexpr Vec4 kCape{0.55f, 0.08f, 0.10f, 1.0f};
constexpr Vec4 kWing{0.40f, 0.16f, 0.48f, 1.0f};
constexpr Vec4 kTracerHead{1.5f, 1.5f, 1.5f, 0.0f};

// Faces of a box, for parts that hide some of theirs inside the figure or on the ground.
enum BoxFace : unsigned {
    kRight = 1,
    kLeft = 2,
    kTop = 4,
    kBottom = 8,
    kFront = 16,  // +z
    kBack = 32,
    kAllFaces = 63,
};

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

    void Box(Vec3 centre, Vec3 size, unsigned faceMask = kAllFaces) {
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
        for (std::size_t f = 0; f < faces.size(); ++f) {
            if ((faceMask & (1u << f)) == 0) continue;
            const auto& [n, u, v] = faces[f];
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

    // A box whose local y runs from `a` to `b` (a limb, a wing), `thickness` across x and z.
    void Segment(Vec3 a, Vec3 b, Vec2 thickness, unsigned faceMask = kAllFaces) {
        const Vec3 along = b - a;
        const float length = glm::length(along);
        if (length <= 0.0f) return;
        const Vec3 d = along / length;
        const Vec3 axis = glm::cross(Vec3(0, 1, 0), d);
        Mat4 turn(1.0f);
        if (glm::length(axis) > 1e-6f)
            turn = glm::rotate(Mat4(1.0f), std::acos(std::clamp(d.y, -1.0f, 1.0f)), glm::normalize(axis));
        else if (d.y < 0.0f) turn = glm::rotate(Mat4(1.0f), std::numbers::pi_v<float>, Vec3(1, 0, 0));
        const Mat4 base = transform_;
        SetTransform(base * glm::translate(Mat4(1.0f), (a + b) * 0.5f) * turn);
        Box(Vec3(0.0f), {thickness.x, length, thickness.y}, faceMask);
        SetTransform(base);
    }

    // Turns a profile, listed from top to bottom, around the y axis through `base`.
    void Lathe(Vec3 base, std::span<const ProfilePoint> profile, int segments) {
        const auto first = static_cast<std::uint16_t>(vertices_.size());
        const auto stride = static_cast<std::uint16_t>(segments + 1);
        for (const ProfilePoint& p : profile) {
            for (int j = 0; j <= segments; ++j) {
                const float phi =
                    2.0f * std::numbers::pi_v<float> * static_cast<float>(j) / static_cast<float>(segments);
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

private:
    std::vector<MeshVertex> vertices_;
    std::vector<std::uint16_t> indices_;
    Vec4 paint_ = kOwnColour;
    Mat4 transform_{1.0f};
    glm::mat3 normalMatrix_{1.0f};
};

// One vertex for every corner that parts share (same place, same paint), so a box is 8
// vertices, not 24: the renderer shades it flat from the surface, and each vertex keeps the
// average of its faces' normals as a fallback.
MeshData Welded(const MeshData& loose) {
    MeshData out;
    out.flat = true;
    using Key = std::tuple<long, long, long, long, long, long, long>;
    auto q = [](float v) { return std::lround(v * 1e4f); };
    std::map<Key, std::uint16_t> byKey;
    std::vector<Vec3> sums;
    std::vector<std::uint16_t> remap(loose.vertices.size());
    for (std::size_t i = 0; i < loose.vertices.size(); ++i) {
        const MeshVertex& v = loose.vertices[i];
        const Key key{q(v.position.x), q(v.position.y), q(v.position.z), q(v.paint.r),
                      q(v.paint.g),    q(v.paint.b),    q(v.paint.a)};
        auto [it, fresh] = byKey.emplace(key, static_cast<std::uint16_t>(out.vertices.size()));
        if (fresh) {
            out.vertices.push_back(v);
            sums.emplace_back(0.0f);
        }
        remap[i] = it->second;
    }
    for (std::size_t i = 0; i + 2 < loose.indices.size(); i += 3) {
        const std::uint16_t a = remap[loose.indices[i]], b = remap[loose.indices[i + 1]],
                            c = remap[loose.indices[i + 2]];
        if (a == b || b == c || a == c) continue;
        const Vec3 face = glm::cross(out.vertices[b].position - out.vertices[a].position,
                                     out.vertices[c].position - out.vertices[a].position);
        for (const std::uint16_t k : {a, b, c}) {
            // The first face's normal is kept in case the sum cancels out (a thin edge).
            if (sums[k] == Vec3(0.0f)) out.vertices[k].normal = glm::normalize(face);
            sums[k] += glm::normalize(face);
        }
        out.indices.insert(out.indices.end(), {a, b, c});
    }
    for (std::size_t k = 0; k < out.vertices.size(); ++k) {
        if (glm::length(sums[k]) > 1e-3f) out.vertices[k].normal = glm::normalize(sums[k]);
    }
    return out;
}

// Figures are modelled standing on y = 0, `width` wide for a height of 1, then fitted into the
// unit box; scaled back to that width (the prefabs scale them about half as wide as tall) they
// keep their shape.
Mat4 IntoUnitBox(float width) {
    return glm::scale(Mat4(1.0f), {1.0f / width, 1.0f, 1.0f / width}) * glm::translate(Mat4(1.0f), {0.0f, -0.5f, 0.0f});
}

// A crowd is thousands strong, so a figure is counted in triangles: faces that the body or the
// ground hides are left out. With the prefab's gun (10, far 2) a member is 60 near and 20 far.
MeshData Character() {
    MeshBuilder b;
    b.SetTransform(IntoUnitBox(0.49f));
    b.Box({-0.06f, 0.16f, 0.0f}, {0.09f, 0.32f, 0.11f}, kLeft | kFront | kBack);
    b.Box({0.06f, 0.16f, 0.0f}, {0.09f, 0.32f, 0.11f}, kRight | kFront | kBack);
    b.Box({0.0f, 0.5f, 0.0f}, {0.24f, 0.42f, 0.16f}, kAllFaces & ~kBottom);
    // A six-sided gem reads as a round head at a crowd's size.
    const std::array<ProfilePoint, 3> head{{{0.0f, 0.13f, {0, 1}}, {0.12f, 0.0f, {1, 0}}, {0.0f, -0.13f, {0, -1}}}};
    b.Lathe({0.0f, 0.84f, 0.0f}, head, 6);
    // Both arms reach forward to where the prefabs hold a gun.
    b.Box({0.15f, 0.64f, 0.1f}, {0.07f, 0.07f, 0.24f}, kTop | kRight | kFront | kBack);
    b.Box({-0.15f, 0.64f, 0.1f}, {0.07f, 0.07f, 0.24f}, kTop | kLeft | kFront | kBack);
    return Welded(b.Take());
}

// The same figure as a few pixels see it: a body and a head.
MeshData CharacterFar() {
    MeshBuilder b;
    b.SetTransform(IntoUnitBox(0.49f));
    b.Box({0.0f, 0.36f, 0.0f}, {0.24f, 0.72f, 0.14f}, kAllFaces & ~kBottom);
    const std::array<ProfilePoint, 3> head{{{0.0f, 0.14f, {0, 1}}, {0.12f, 0.0f, {1, 0}}, {0.0f, -0.14f, {0, -1}}}};
    b.Lathe({0.0f, 0.86f, 0.0f}, head, 4);
    return Welded(b.Take());
}

// A rifle's box: the ground never sees its underside.
MeshData Gun() {
    MeshBuilder b;
    b.Box(Vec3(0.0f), Vec3(1.0f), kAllFaces & ~kBottom);
    return Welded(b.Take());
}

// The bosses are full size, standing on y = 0 and facing +z. Each holds, low in front, the
// breech of the cannon whose barrel is the prefab's own part, so the barrel's mouth stays at
// the prefab's muzzle point whichever figure is on.
void CannonInHands(MeshBuilder& b, Vec3 rightShoulder, Vec3 leftShoulder, float armThickness) {
    const Vec3 rightHand{0.13f, 0.3f, 0.3f};
    const Vec3 leftHand{-0.13f, 0.3f, 0.3f};
    b.SetPaint(kOwnColour);
    b.Segment(rightShoulder, rightHand, Vec2(armThickness));
    b.Segment(leftShoulder, leftHand, Vec2(armThickness));
    b.SetPaint(kSteel);
    b.Box({0.0f, 0.27f, 0.26f}, {0.24f, 0.24f, 0.22f});
}

// Stage 1: a horned brute, barrel-chested on short legs.
MeshData Boss() {
    MeshBuilder b;
    b.SetPaint(kShadeDark);
    b.Box({-0.2f, 0.26f, 0.0f}, {0.26f, 0.52f, 0.3f});
    b.Box({0.2f, 0.26f, 0.0f}, {0.26f, 0.52f, 0.3f});
    b.SetPaint(kOwnColour);
    b.Box({0.0f, 0.8f, 0.0f}, {0.72f, 0.6f, 0.48f});
    b.SetPaint(kShadeLight);
    b.Box({0.0f, 1.18f, 0.0f}, {0.96f, 0.26f, 0.56f});
    b.Box({0.0f, 1.44f, 0.06f}, {0.34f, 0.3f, 0.34f});
    b.SetPaint(kGlowYellow);
    b.Box({-0.08f, 1.46f, 0.235f}, {0.08f, 0.04f, 0.02f});
    b.Box({0.08f, 1.46f, 0.235f}, {0.08f, 0.04f, 0.02f});
    b.SetPaint(kBone);
    b.Segment({-0.13f, 1.56f, 0.06f}, {-0.3f, 1.7f, 0.02f}, Vec2(0.07f));
    b.Segment({0.13f, 1.56f, 0.06f}, {0.3f, 1.7f, 0.02f}, Vec2(0.07f));
    CannonInHands(b, {0.5f, 1.18f, 0.0f}, {-0.5f, 1.18f, 0.0f}, 0.2f);
    return Welded(b.Take());
}

// Stage 2: a knight with a plumed helm, broad pauldrons and a tower shield.
MeshData BossKnight() {
    MeshBuilder b;
    b.SetPaint(kSteel);
    b.Box({-0.15f, 0.31f, 0.0f}, {0.2f, 0.62f, 0.24f});
    b.Box({0.15f, 0.31f, 0.0f}, {0.2f, 0.62f, 0.24f});
    b.SetPaint(kOwnColour);
    b.Box({0.0f, 0.98f, 0.0f}, {0.58f, 0.72f, 0.36f});
    b.SetPaint(kDoorBrown);
    b.Box({0.0f, 0.66f, 0.0f}, {0.6f, 0.08f, 0.38f});
    b.SetPaint(kShadeLight);
    b.Box({-0.38f, 1.32f, 0.0f}, {0.3f, 0.16f, 0.44f});
    b.Box({0.38f, 1.32f, 0.0f}, {0.3f, 0.16f, 0.44f});
    b.SetPaint(kSteel);
    b.Box({0.0f, 1.52f, 0.0f}, {0.3f, 0.34f, 0.32f});
    b.SetPaint(kVisor);
    b.Box({0.0f, 1.54f, 0.165f}, {0.22f, 0.05f, 0.01f});
    b.SetPaint(kOwnColour);
    b.Segment({0.0f, 1.66f, 0.06f}, {0.0f, 1.9f, -0.3f}, {0.07f, 0.16f});
    b.SetPaint(kShadeDark);
    b.Box({-0.58f, 0.92f, 0.12f}, {0.08f, 0.86f, 0.52f});
    b.SetPaint(kGold);
    b.Box({-0.63f, 0.95f, 0.12f}, {0.04f, 0.18f, 0.18f});
    CannonInHands(b, {0.38f, 1.22f, 0.0f}, {-0.36f, 1.22f, 0.0f}, 0.14f);
    return Welded(b.Take());
}

// Stage 3: a hunched golem, its head sunk between its shoulders, a great fist on the ground.
MeshData BossGolem() {
    MeshBuilder b;
    b.SetPaint(kShadeDark);
    b.Box({-0.28f, 0.22f, 0.0f}, {0.36f, 0.44f, 0.38f});
    b.Box({0.28f, 0.22f, 0.0f}, {0.36f, 0.44f, 0.38f});
    b.SetPaint(kOwnColour);
    b.Box({0.0f, 0.86f, -0.05f}, {0.9f, 0.86f, 0.62f});
    b.SetPaint(kShadeLight);
    b.Box({0.0f, 1.48f, -0.1f}, {1.36f, 0.5f, 0.72f});
    b.SetPaint(kShadeDark);
    b.Box({-0.36f, 1.84f, -0.16f}, {0.42f, 0.22f, 0.42f});
    b.Box({0.4f, 1.9f, -0.12f}, {0.34f, 0.3f, 0.34f});
    b.Box({0.0f, 1.36f, 0.32f}, {0.36f, 0.3f, 0.3f});
    b.SetPaint(kGlowYellow);
    b.Box({-0.08f, 1.4f, 0.475f}, {0.08f, 0.05f, 0.02f});
    b.Box({0.08f, 1.4f, 0.475f}, {0.08f, 0.05f, 0.02f});
    b.SetPaint(kOwnColour);
    b.Segment({-0.72f, 1.5f, -0.05f}, {-0.8f, 0.45f, 0.15f}, Vec2(0.34f));
    b.SetPaint(kShadeLight);
    b.Box({-0.8f, 0.22f, 0.16f}, {0.5f, 0.44f, 0.5f});
    CannonInHands(b, {0.66f, 1.45f, 0.0f}, {-0.4f, 1.2f, 0.1f}, 0.26f);
    return Welded(b.Take());
}

// Stage 4: a winged warlord in a cape, crowned with spikes.
MeshData BossWarlord() {
    MeshBuilder b;
    b.SetPaint(kShadeDark);
    b.Box({-0.15f, 0.42f, 0.0f}, {0.18f, 0.84f, 0.22f});
    b.Box({0.15f, 0.42f, 0.0f}, {0.18f, 0.84f, 0.22f});
    b.SetPaint(kWing);
    for (const float side : {-1.0f, 1.0f}) {
        b.Segment({side * 0.22f, 1.36f, -0.2f}, {side * 1.0f, 2.08f, -0.32f}, {0.34f, 0.04f});
        b.Segment({side * 0.26f, 1.2f, -0.2f}, {side * 0.98f, 1.62f, -0.3f}, {0.3f, 0.04f});
    }
    b.SetPaint(kCape);
    b.Box({0.0f, 0.98f, -0.2f}, {0.64f, 1.24f, 0.05f});
    b.SetPaint(kOwnColour);
    b.Box({0.0f, 1.2f, 0.0f}, {0.54f, 0.72f, 0.32f});
    b.SetPaint(kShadeLight);
    b.Box({0.0f, 1.72f, 0.0f}, {0.28f, 0.3f, 0.28f});
    b.SetPaint(kGlowRed);
    b.Box({-0.07f, 1.74f, 0.145f}, {0.07f, 0.035f, 0.01f});
    b.Box({0.07f, 1.74f, 0.145f}, {0.07f, 0.035f, 0.01f});
    b.SetPaint(kGold);
    for (const float x : {-0.11f, -0.055f, 0.0f, 0.055f, 0.11f}) {
        b.Cone({x, 1.86f, 0.1f}, 0.035f, x == 0.0f ? 0.26f : 0.18f, 4);
    }
    CannonInHands(b, {0.34f, 1.44f, 0.0f}, {-0.34f, 1.44f, 0.0f}, 0.13f);
    return Welded(b.Take());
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
    return Welded(b.Take());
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

// A tracer: a thin streak along +z, ridged so that its two slopes face up and the camera
// above sees it from any side; bright and widest at its head, tapering to its own colour at a
// point behind. Thin, so a crowd firing is still a crowd.
MeshData Bullet() {
    MeshBuilder b;
    constexpr float half = 0.13f;
    constexpr float width = 0.02f;
    constexpr float rise = 0.015f;
    b.SetPaint(kTracerHead);
    const auto ridge = b.Vertex({0.0f, rise, half}, {0, 1, 0});
    const auto left = b.Vertex({-width, -rise, half}, {-1, 0, 0});
    const auto right = b.Vertex({width, -rise, half}, {1, 0, 0});
    b.SetPaint(kOwnColour);
    const auto tail = b.Vertex({0.0f, 0.0f, -half}, {0, 1, -1});
    b.Triangle(tail, left, ridge);
    b.Triangle(tail, ridge, right);
    MeshData mesh = b.Take();
    mesh.flat = true;
    return mesh;
}

// Confetti: a paper twice as wide as tall, with a face either way, since it tumbles; glossy,
// so it still shows its colour with its face turned from the sun.
MeshData Confetti() {
    MeshBuilder b;
    b.SetPaint({1.3f, 1.3f, 1.3f, 0.0f});
    b.Rectangle(Vec3(0.0f), {0, 0.15f, 0}, {0.3f, 0, 0});
    b.Rectangle(Vec3(0.0f), {0.3f, 0, 0}, {0, 0.15f, 0});
    MeshData mesh = b.Take();
    mesh.flat = true;
    return mesh;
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
    b.FlatQuad(y, {{{-inX, foot}, {inX, foot}, {inX, inZ}, {-inX, inZ}}},
               {kPitWallFoot, kPitWallFoot, kPitWallTop, kPitWallTop});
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
    return Welded(b.Take());
}

}  // namespace

MeshData BuildMesh(MeshKind kind) {
    MeshBuilder b;
    switch (kind) {
        case MeshKind::Cube: b.Box(Vec3(0.0f), Vec3(1.0f)); return Welded(b.Take());
        case MeshKind::Sphere: b.Sphere(Vec3(0.0f), 0.5f, 8, 12); return b.Take();
        case MeshKind::Capsule: b.Capsule(Vec3(0.0f), 0.5f, 2.0f, 4, 12); return b.Take();
        case MeshKind::Cylinder: b.Cylinder({0.0f, -1.0f, 0.0f}, 0.5f, 2.0f, 12); return Welded(b.Take());
        case MeshKind::Cone: b.Cone({0.0f, -0.5f, 0.0f}, 0.5f, 1.0f, 10); return Welded(b.Take());
        case MeshKind::Plane: b.Rectangle(Vec3(0.0f), {0, 0, 0.5f}, {0.5f, 0, 0}); return Welded(b.Take());
        case MeshKind::Quad: b.Rectangle(Vec3(0.0f), {0, 0.5f, 0}, {0.5f, 0, 0}); return Welded(b.Take());
        case MeshKind::Particle:
        case MeshKind::Shadow: b.Rectangle(Vec3(0.0f), {0, 0.5f, 0}, {0.5f, 0, 0}); return b.Take();
        case MeshKind::Character: return Character();
        case MeshKind::Gun: return Gun();
        case MeshKind::Bullet: return Bullet();
        case MeshKind::Confetti: return Confetti();
        case MeshKind::Gate: return Welded(Gate());
        case MeshKind::Castle: return Castle();
        case MeshKind::Boss: return Boss();
        case MeshKind::BossKnight: return BossKnight();
        case MeshKind::BossGolem: return BossGolem();
        case MeshKind::BossWarlord: return BossWarlord();
        case MeshKind::Step: return Welded(Step());
        case MeshKind::Pit: return Pit();  // flat already, and its walls shade by paint
        case MeshKind::Barrier: return Welded(Barrier());
        case MeshKind::Curb: return Welded(Curb());
        case MeshKind::Tree: return Tree();
    }
    return b.Take();
}

bool HasFarForm(MeshKind kind) { return kind == MeshKind::Character || kind == MeshKind::Gun; }

MeshData BuildFarMesh(MeshKind kind) {
    switch (kind) {
        case MeshKind::Character: return CharacterFar();
        case MeshKind::Gun: {
            // Its top: a dark stroke beside the body is all a few pixels show of it.
            MeshBuilder b;
            b.Box(Vec3(0.0f), Vec3(1.0f), kTop);
            return Welded(b.Take());
        }
        default: return BuildMesh(kind);
    }
}

std::optional<Footprint> ShadowFootprint(MeshKind kind) {
    switch (kind) {
        // The figure's box is 0.49 of its height wide and stands on y = -0.5.
        case MeshKind::Character: return Footprint{{0.0f, -0.5f, 0.0f}, {0.8f, 0.8f}};
        case MeshKind::Boss: return Footprint{Vec3(0.0f), {0.6f, 0.42f}};
        case MeshKind::BossKnight: return Footprint{Vec3(0.0f), {0.65f, 0.45f}};
        case MeshKind::BossGolem: return Footprint{Vec3(0.0f), {0.95f, 0.55f}};
        case MeshKind::BossWarlord: return Footprint{Vec3(0.0f), {0.55f, 0.4f}};
        default: return std::nullopt;
    }
}

}  // namespace platform
