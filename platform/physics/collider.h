// Trigger colliders: shapes that report when they start to overlap, nothing more. Game code
// moves every object itself; nothing here pushes anything.
//
// A collider takes part while it is enabled and its object is active in the hierarchy; it
// joins its World's PhysicsWorld on OnEnable and leaves on OnDisable, so switching one off
// takes it out at once, even halfway through a step.
#pragma once

#include <cstdint>

#include "platform/math/types.h"
#include "platform/scene/component.h"

namespace platform {

class PhysicsWorld;

enum class ShapeKind : std::uint8_t { Sphere, Capsule, Box };

// A shape in world space: a core (point, segment or axis-aligned box) grown by a radius.
struct WorldShape {
    ShapeKind kind = ShapeKind::Sphere;
    Vec3 centre{0.0f};
    Vec3 extent{0.0f};  // capsule: centre to one end of the core segment; box: half size
    float radius = 0.0f;
};

class Collider : public Component {
public:
    Collider() = default;
    ~Collider() override;

    bool isTrigger = false;
    Vec3 center{0.0f};  // local offset of the shape from the object's origin

    // The shape where the transform puts it now (scale applied).
    [[nodiscard]] virtual WorldShape worldShape() const = 0;

    void OnEnable() final;
    void OnDisable() final;

protected:
    // The built-in shapes say which they are, so the physics step can read them without the
    // virtual call.
    explicit Collider(ShapeKind kind) : kind_(kind), known_(true) {}
    // The world position of `center`, skipping the matrix when there is no offset.
    [[nodiscard]] Vec3 WorldCenter() const;

private:
    friend class PhysicsWorld;
    ShapeKind kind_ = ShapeKind::Sphere;
    bool known_ = false;               // kind_ names the class
    PhysicsWorld* physics_ = nullptr;  // the world's physics, once joined; outlives colliders
    std::int32_t slot_ = -1;           // index in the physics world's table while taking part
};

}  // namespace platform
