/*
 * Tells whether two world-space shapes met during a step, and where a ray first enters one.
 * ShapesMet holds one shape still, sweeps the other's core past it, and compares a squared core
 * distance with the squared sum of the radii, so that test takes no square root. The three segment
 * distance functions supply that distance, chosen by the still shape's kind. RayShape likewise
 * hands the ray to a test for the shape's kind. No state is kept between calls.
 */
#include "platform/physics/geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace platform {

namespace {

// Below this a squared length counts as a point and a direction component as parallel to a face,
// which keeps the divisions away from zero.
constexpr float kTiny = 1e-12f;

float LengthSq(Vec3 v) { return glm::dot(v, v); }

// Relies on ShapeKind being declared from the plainest core to the richest; ShapesMet breaks if
// the enum is reordered.
int Rank(ShapeKind kind) { return static_cast<int>(kind); }

}  // namespace

// Projects p onto the line and clamps to the segment. With a = (0,0,0), b = (4,0,0), p = (6,3,0),
// t is 24 / 16 = 1.5, clamped to 1, and the result is 4 + 9 = 13.
float SegmentPointDistanceSq(Vec3 a, Vec3 b, Vec3 p) {
    const Vec3 ab = b - a;
    const float len = LengthSq(ab);
    const float t = len > kTiny ? std::clamp(glm::dot(p - a, ab) / len, 0.0f, 1.0f) : 0.0f;
    return LengthSq(a + ab * t - p);
}

float SegmentSegmentDistanceSq(Vec3 a0, Vec3 a1, Vec3 b0, Vec3 b1) {
    const Vec3 d1 = a1 - a0;
    const Vec3 d2 = b1 - b0;
    const Vec3 r = a0 - b0;
    const float a = LengthSq(d1);
    const float e = LengthSq(d2);
    const float f = glm::dot(d2, r);
    float s = 0.0f;
    float t = 0.0f;
    if (a <= kTiny && e <= kTiny) return LengthSq(r);
    if (a <= kTiny) {
        // The first segment is a point, so s stays 0 and a0 is projected onto the second.
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= kTiny) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = glm::dot(d1, d2);
            // Equals a * e times the squared sine of the angle between the segments, so a
            // threshold scaled by a * e judges the angle and not the lengths.
            const float denom = a * e - b * b;
            // Parallel segments: any s works, the clamp of t below settles it.
            s = denom > 1e-7f * a * e ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // Once t is pinned to an end, the earlier s no longer fits, so s is solved again for
            // that endpoint.
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    return LengthSq((a0 + d1 * s) - (b0 + d2 * t));
}

float SegmentBoxDistanceSq(Vec3 a, Vec3 b, Vec3 boxMin, Vec3 boxMax) {
    // The squared distance along the segment is convex and quadratic between the points where
    // the segment crosses a face plane; minimise each piece in closed form.
    const Vec3 d = b - a;
    // Room for both ends of the segment plus two face planes on each of three axes.
    std::array<float, 8> cuts{};
    std::size_t n = 0;
    cuts[n++] = 0.0f;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) <= kTiny) continue;
        for (float plane : {boxMin[i], boxMax[i]}) {
            const float t = (plane - a[i]) / d[i];
            if (t > 0.0f && t < 1.0f) cuts[n++] = t;
        }
    }
    cuts[n++] = 1.0f;
    for (std::size_t i = 1; i < n; ++i) {  // insertion sort: at most eight values
        for (std::size_t k = i; k > 0 && cuts[k - 1] > cuts[k]; --k) std::swap(cuts[k - 1], cuts[k]);
    }
    float best = std::numeric_limits<float>::max();
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const float t0 = cuts[k];
        const float t1 = cuts[k + 1];
        // No face plane is crossed inside a piece, so its midpoint shows which side of the box
        // each axis is on throughout.
        const float mid = 0.5f * (t0 + t1);
        float qa = 0.0f, qb = 0.0f, qc = 0.0f;  // qa t² + qb t + qc
        for (int i = 0; i < 3; ++i) {
            const float x = a[i] + d[i] * mid;
            float plane;
            if (x < boxMin[i]) {
                plane = boxMin[i];
            } else if (x > boxMax[i]) {
                plane = boxMax[i];
            } else {
                // Between the two faces this axis adds nothing to the distance.
                continue;
            }
            const float o = a[i] - plane;
            qa += d[i] * d[i];
            qb += 2.0f * d[i] * o;
            qc += o * o;
        }
        // The parabola's lowest point, kept within the piece; with qa near zero the distance is
        // constant there. For a box from -1 to 1 and a segment from (-3,2,0) to (3,2,0), the first
        // piece has qa 36, qb -24, qc 5, so t = 1/3 and the squared distance is 1.
        const float t = qa > kTiny ? std::clamp(-qb / (2.0f * qa), t0, t1) : t0;
        // Rounding can take the sum slightly below zero.
        best = std::min(best, std::max(0.0f, (qa * t + qb) * t + qc));
        if (best == 0.0f) break;
    }
    return best;
}

bool ShapesMet(const WorldShape& a, Vec3 motionA, const WorldShape& b, Vec3 motionB) {
    // Work in the frame of the shape with the richer core, the other one moving relative to it:
    // a point then sweeps a segment, and box against box is a segment against the summed box.
    const WorldShape* mover = &a;
    const WorldShape* still = &b;
    Vec3 d = motionA - motionB;
    // Afterwards the still shape ranks at least as high as the mover, so a box mover implies a
    // still box. Swapping the roles reverses the relative motion.
    if (Rank(a.kind) > Rank(b.kind)) {
        std::swap(mover, still);
        d = -d;
    }
    const float reach = mover->radius + still->radius;
    const float reachSq = reach * reach;
    const Vec3 c = still->centre;
    const Vec3 e = still->extent;
    auto coreDistanceSq = [&](Vec3 p0, Vec3 p1) {
        switch (still->kind) {
            case ShapeKind::Sphere: return SegmentPointDistanceSq(p0, p1, c);
            case ShapeKind::Capsule: return SegmentSegmentDistanceSq(p0, p1, c - e, c + e);
            case ShapeKind::Box: return SegmentBoxDistanceSq(p0, p1, c - e, c + e);
        }
        return std::numeric_limits<float>::max();
    };
    const Vec3 m = mover->centre;
    switch (mover->kind) {
        // The centre sweeps from m - d to m. A sphere that ends at x = 4 after moving 8 passes one
        // resting at 0 and is caught, though they end 4 apart.
        case ShapeKind::Sphere: return coreDistanceSq(m - d, m) <= reachSq;
        case ShapeKind::Capsule: {
            const Vec3 lo = m - mover->extent;
            const Vec3 hi = m + mover->extent;
            if (coreDistanceSq(lo, hi) <= reachSq) return true;
            if (LengthSq(d) <= kTiny) return false;
            // The outline of the swept area: the core at its start, then the paths of both ends,
            // then the centre's path.
            return coreDistanceSq(lo - d, hi - d) <= reachSq || coreDistanceSq(lo - d, lo) <= reachSq ||
                   coreDistanceSq(hi - d, hi) <= reachSq || coreDistanceSq(m - d, m) <= reachSq;
        }
        case ShapeKind::Box:  // both boxes
            // Growing the still box by the mover's half size shrinks the mover to its centre.
            // Touching faces count as met.
            return SegmentBoxDistanceSq(m - d, m, c - e - mover->extent, c + e + mover->extent) <= 0.0f;
    }
    return false;
}

namespace {

// Needs a unit direction, since the quadratic's leading coefficient is taken as 1. From (0,0,-5)
// along +z at a unit sphere on the origin, b = -5, c = 24, h = 1 and t = 4.
std::optional<float> RaySphere(Vec3 origin, Vec3 direction, Vec3 centre, float radius) {
    const Vec3 oc = origin - centre;
    const float b = glm::dot(oc, direction);
    const float c = LengthSq(oc) - radius * radius;
    if (c <= 0.0f) return std::nullopt;  // starts inside
    const float h = b * b - c;
    if (h < 0.0f) return std::nullopt;
    const float t = -b - std::sqrt(h);
    if (t < 0.0f) return std::nullopt;
    return t;
}

// Keeps the latest entry and earliest exit over the three pairs of faces; the ray misses once
// entry comes after exit.
std::optional<RayShapeHit> RayBox(Vec3 origin, Vec3 direction, Vec3 lo, Vec3 hi) {
    float tNear = -std::numeric_limits<float>::max();
    float tFar = std::numeric_limits<float>::max();
    int nearAxis = -1;
    float nearSign = 0.0f;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(direction[i]) <= kTiny) {
            if (origin[i] < lo[i] || origin[i] > hi[i]) return std::nullopt;
            continue;
        }
        float t0 = (lo[i] - origin[i]) / direction[i];
        float t1 = (hi[i] - origin[i]) / direction[i];
        // Moving up an axis enters by the low face, whose normal points down; the swap below means
        // the opposite.
        float sign = -1.0f;
        if (t0 > t1) {
            std::swap(t0, t1);
            sign = 1.0f;
        }
        if (t0 > tNear) {
            tNear = t0;
            nearAxis = i;
            nearSign = sign;
        }
        tFar = std::min(tFar, t1);
        if (tNear > tFar) return std::nullopt;
    }
    if (nearAxis < 0 || tNear < 0.0f) return std::nullopt;  // starts inside, or box behind
    RayShapeHit hit{tNear, Vec3(0.0f)};
    hit.normal[nearAxis] = nearSign;
    return hit;
}

std::optional<RayShapeHit> RayCapsule(Vec3 origin, Vec3 direction, Vec3 p, Vec3 q, float radius) {
    if (SegmentPointDistanceSq(p, q, origin) <= radius * radius) return std::nullopt;
    float best = std::numeric_limits<float>::max();
    const Vec3 axis = q - p;
    const float axisSq = LengthSq(axis);
    if (axisSq > kTiny) {
        // The side: points at `radius` from the axis line, between the end planes.
        const Vec3 op = origin - p;
        const float ad = glm::dot(axis, direction);
        const float ao = glm::dot(axis, op);
        // The quadratic is scaled by axisSq, which saves normalising the axis.
        const float qa = axisSq - ad * ad;
        const float qb = axisSq * glm::dot(op, direction) - ao * ad;
        const float qc = axisSq * LengthSq(op) - ao * ao - radius * radius * axisSq;
        const float h = qb * qb - qa * qc;
        // A tiny qa means the ray runs along the axis, where only the end spheres can be hit.
        if (qa > kTiny && h >= 0.0f) {
            const float t = (-qb - std::sqrt(h)) / qa;
            const float y = ao + t * ad;
            // y is the position along the axis times its length, so the side spans 0 to axisSq.
            if (t >= 0.0f && y >= 0.0f && y <= axisSq) best = t;
        }
    }
    for (Vec3 end : {p, q}) {
        if (auto t = RaySphere(origin, direction, end, radius); t && *t < best) best = *t;
    }
    if (best == std::numeric_limits<float>::max()) return std::nullopt;
    const Vec3 point = origin + direction * best;
    // The normal points away from the nearest point of the core, which suits side and caps alike.
    const float s = axisSq > kTiny ? std::clamp(glm::dot(point - p, axis) / axisSq, 0.0f, 1.0f) : 0.0f;
    return RayShapeHit{best, glm::normalize(point - (p + axis * s))};
}

}  // namespace

std::optional<RayShapeHit> RayShape(const WorldShape& shape, Vec3 origin, Vec3 direction) {
    switch (shape.kind) {
        case ShapeKind::Sphere:
            if (auto t = RaySphere(origin, direction, shape.centre, shape.radius)) {
                return RayShapeHit{*t, glm::normalize(origin + direction * *t - shape.centre)};
            }
            return std::nullopt;
        case ShapeKind::Capsule:
            return RayCapsule(origin, direction, shape.centre - shape.extent, shape.centre + shape.extent,
                              shape.radius);
        case ShapeKind::Box: return RayBox(origin, direction, shape.centre - shape.extent, shape.centre + shape.extent);
    }
    return std::nullopt;
}

}  // namespace platform
