/*
 * Computes how far a point lies from the edge of a sprite's shape and turns those distances into
 * 8-bit atlas texels. RasteriseShape walks the texel grid and asks ShapeDistance about each
 * texel's centre, and ShapeDistance picks a formula or one of the helpers by shape. Compound
 * shapes are unions, made by taking the smallest of their parts' distances. Nothing is kept
 * between calls; the splats' proportions are constants.
 */
#include "platform/host/desktop/renderer_shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

// Zero counts as positive. Star multiplies a length by this, so a zero here would put a false edge
// along the straight extension of each side.
float Sign(float v) { return v < 0.0f ? -1.0f : 1.0f; }

// Outside, only the axes that stick out add to the length; inside, the nearer side decides. With
// half = (1, 1) the point (0.25, 0) gives d = (-0.75, -1) and so -0.75. Subtracting a radius from
// the result rounds the corners, as Hand does.
float Box(Vec2 p, Vec2 half) {
    const Vec2 d = glm::abs(p) - half;
    return glm::length(glm::max(d, Vec2(0.0f))) + std::min(std::max(d.x, d.y), 0.0f);
}

// The corners must be distinct, since each edge's squared length is a divisor. q0, q1 and q2 run
// from the nearest point of each edge to p.
float Triangle(Vec2 p, Vec2 p0, Vec2 p1, Vec2 p2) {
    const Vec2 e0 = p1 - p0, e1 = p2 - p1, e2 = p0 - p2;
    const Vec2 v0 = p - p0, v1 = p - p1, v2 = p - p2;
    const Vec2 q0 = v0 - e0 * std::clamp(glm::dot(v0, e0) / glm::dot(e0, e0), 0.0f, 1.0f);
    const Vec2 q1 = v1 - e1 * std::clamp(glm::dot(v1, e1) / glm::dot(e1, e1), 0.0f, 1.0f);
    const Vec2 q2 = v2 - e2 * std::clamp(glm::dot(v2, e2) / glm::dot(e2, e2), 0.0f, 1.0f);
    // The sign of the winding, so the corners may be given in either order.
    const float s = Sign(e0.x * e2.y - e0.y * e2.x);
    // The two components are minimised separately: x becomes the smallest squared distance, and y
    // is positive only if p is on the inner side of all three edges.
    const Vec2 d = glm::min(glm::min(Vec2(glm::dot(q0, q0), s * (v0.x * e0.y - v0.y * e0.x)),
                                     Vec2(glm::dot(q1, q1), s * (v1.x * e1.y - v1.y * e1.x))),
                            Vec2(glm::dot(q2, q2), s * (v2.x * e2.y - v2.y * e2.x)));
    return -std::sqrt(d.x) * Sign(d.y);
}

// Five points, outer radius r, inner radius r·ratio.
float Star(Vec2 p, float r, float ratio) {
    // k1 and k2 are unit normals of mirror lines, at 36° below the x axis on either side. The
    // folds below reflect p only when it is on a normal's positive side, which brings all five
    // points onto the upper one, and the last abs leaves half of that. One edge is then enough to
    // measure.
    const Vec2 k1{0.809016994f, -0.587785252f};
    const Vec2 k2{-k1.x, k1.y};
    p.x = std::abs(p.x);
    p -= 2.0f * std::max(glm::dot(k1, p), 0.0f) * k1;
    p -= 2.0f * std::max(glm::dot(k2, p), 0.0f) * k2;
    p.x = std::abs(p.x);
    p.y -= r;
    // With p now relative to the tip, ba times r runs from the tip to the inner corner, which is
    // why h is clamped to r and not to 1.
    const Vec2 ba = ratio * Vec2(-k1.y, k1.x) - Vec2(0.0f, 1.0f);
    const float h = std::clamp(glm::dot(p, ba) / glm::dot(ba, ba), 0.0f, r);
    return glm::length(p - ba * h) * Sign(p.y * ba.x - p.x * ba.y);
}

// A blot with wavy edges and a few drops around it.
struct SplatShape {
    std::array<std::array<float, 3>, 3> waves;  // amplitude, frequency, phase
    std::array<Vec3, 3> drops;                  // centre, radius
};

constexpr std::array<SplatShape, 4> kSplats{{
    {{{{0.08f, 5.0f, 0.3f}, {0.05f, 9.0f, 1.1f}, {0.03f, 13.0f, 2.0f}}},
     {{{0.78f, 0.5f, 0.12f}, {-0.7f, -0.6f, 0.09f}, {0.1f, -0.88f, 0.07f}}}},
    {{{{0.1f, 4.0f, 1.7f}, {0.06f, 7.0f, 0.4f}, {0.03f, 11.0f, 2.9f}}},
     {{{-0.8f, 0.35f, 0.11f}, {0.72f, -0.66f, 0.1f}, {0.55f, 0.8f, 0.06f}}}},
    {{{{0.07f, 6.0f, 2.4f}, {0.07f, 3.0f, 0.9f}, {0.04f, 15.0f, 0.2f}}},
     {{{0.0f, 0.9f, 0.08f}, {-0.85f, -0.2f, 0.1f}, {0.82f, -0.3f, 0.09f}}}},
    {{{{0.12f, 3.0f, 0.1f}, {0.04f, 8.0f, 2.2f}, {0.03f, 17.0f, 1.3f}}},
     {{{0.66f, 0.7f, 0.1f}, {-0.6f, 0.75f, 0.07f}, {-0.3f, -0.9f, 0.08f}}}},
}};

float Splat(const SplatShape& s, Vec2 p) {
    const float angle = std::atan2(p.y, p.x);
    float radius = 0.52f;
    for (const auto& [amplitude, frequency, phase] : s.waves) radius += amplitude * std::sin(frequency * angle + phase);
    // The wavy edge is steeper than a circle's, so the radial gap overstates the distance.
    float d = (glm::length(p) - radius) * 0.6f;
    for (const Vec3& drop : s.drops) d = std::min(d, glm::length(p - Vec2(drop)) - drop.z);
    return d;
}

// h is how far along the segment the nearest point lies, from 0 at a to 1 at b. The ends must
// differ, or the division is by zero.
float Capsule(Vec2 p, Vec2 a, Vec2 b, float r) {
    const Vec2 pa = p - a, ba = b - a;
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - r;
}

// A hand pointing up: the index finger raised, the others folded over the palm, the thumb out.
float Hand(Vec2 p) {
    // The parts overlap, so the union's edge is right but depths inside it are only a bound. The
    // finger's tip reaches y = 0.78 + 0.15 = 0.93, and the rounded palm spans y from -0.88 to
    // 0.04.
    float d = Capsule(p, {-0.12f, 0.05f}, {-0.12f, 0.78f}, 0.15f);
    d = std::min(d, Box(p - Vec2(0.1f, -0.42f), {0.3f, 0.34f}) - 0.12f);
    d = std::min(d, Capsule(p, {-0.28f, -0.3f}, {-0.62f, 0.02f}, 0.12f));
    for (const float x : {0.1f, 0.3f}) d = std::min(d, Capsule(p, {x, -0.1f}, {x, 0.06f}, 0.12f));
    return d;
}

}  // namespace

float ShapeDistance(SpriteShape shape, Vec2 p) {
    switch (shape) {
        case SpriteShape::Square: return Box(p, Vec2(1.0f));
        case SpriteShape::Circle: return glm::length(p) - 0.96f;
        // A band 0.2 to each side of radius 0.76, so from 0.56 to 0.96.
        case SpriteShape::Ring: return std::abs(glm::length(p) - 0.76f) - 0.2f;
        case SpriteShape::Triangle: return Triangle(p, {-0.95f, -0.82f}, {0.95f, -0.82f}, {0.0f, 0.82f});
        // |x| + |y| grows √2 times as fast as the distance to a slanted side, hence the division.
        case SpriteShape::Diamond: return (std::abs(p.x) + std::abs(p.y) - 0.96f) / std::numbers::sqrt2_v<float>;
        // Moved down because a star reaches further up than down: it now spans y from about -0.87
        // to 0.90.
        case SpriteShape::Star: return Star(p - Vec2(0.0f, -0.08f), 0.98f, 0.45f);
        case SpriteShape::Arrow:
            // The shaft's top is at y = 0.12, just above the head's base at 0.1, so no gap shows
            // between them.
            return std::min(Triangle(p, {-0.75f, 0.1f}, {0.75f, 0.1f}, {0.0f, 0.96f}),
                            Box(p - Vec2(0.0f, -0.42f), {0.26f, 0.54f}));
        case SpriteShape::Splat1: return Splat(kSplats[0], p);
        case SpriteShape::Splat2: return Splat(kSplats[1], p);
        case SpriteShape::Splat3: return Splat(kSplats[2], p);
        case SpriteShape::Splat4: return Splat(kSplats[3], p);
        case SpriteShape::Hand: return Hand(p);
    }
    // A value without a case counts as one unit outside everywhere.
    return 1.0f;
}

// `spread` is a divisor and must be above zero; `size` must not be negative.
std::vector<std::uint8_t> RasteriseShape(SpriteShape shape, int size, float spread) {
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    const float texelsPerUnit = static_cast<float>(size) * 0.5f;
    for (int row = 0; row < size; ++row) {
        for (int col = 0; col < size; ++col) {
            // The half texel samples centres, and y is flipped so that row 0 is the top. For size
            // 64 the first texel is at (-0.984, 0.984).
            const Vec2 p{(static_cast<float>(col) + 0.5f) / texelsPerUnit - 1.0f,
                         1.0f - (static_cast<float>(row) + 0.5f) / texelsPerUnit};
            // With size 64 and spread 8, a point 0.125 units outside is 4 texels away and gives
            // 128 - 4 × 16 = 64; as far inside it gives 192.
            const float value = 128.0f - ShapeDistance(shape, p) * texelsPerUnit * (128.0f / spread);
            // The clamp has to come before the cast, as converting a float that is out of the
            // byte's range is undefined.
            texels[static_cast<std::size_t>(row * size + col)] =
                static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f));
        }
    }
    return texels;
}

}  // namespace platform
