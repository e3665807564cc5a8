/*
 * Walks from a transform up through its parents, stopping at the first local rotation that rules
 * the answer out.
 */
#include "platform/physics/transform_chain.h"

namespace platform {

bool IsUnrotated(const Transform& transform) {
    for (const Transform* t = &transform; t; t = t->parent()) {
        // Exact and per link: 90 here under a parent's -90 still gives false, though they cancel.
        if (t->localEulerAngles() != Vec3(0.0f)) return false;
    }
    return true;
}

bool IsUpright(const Transform& transform) {
    for (const Transform* t = &transform; t; t = t->parent()) {
        const Vec3 e = t->localEulerAngles();
        if (e.x != 0.0f || e.z != 0.0f) return false;
    }
    return true;
}

}  // namespace platform
