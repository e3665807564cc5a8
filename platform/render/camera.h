// The camera the scene is seen through. It looks along its transform's forward (+z), with
// +x to the right of the screen and +y up: the view is left-handed, like the scene's axes.
//
// Screen points are pixels with the origin at the bottom left; their z is the depth in front
// of the camera in world units, along its forward axis (negative: behind it).
#pragma once

#include "platform/math/types.h"
#include "platform/scene/component.h"

namespace platform {

class World;

struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};  // unit length

    [[nodiscard]] Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view's height in world units

    ~Camera() override;
    void OnEnable() override;
    void OnDisable() override;

    // The first enabled camera, in the order cameras were switched on, on an active object
    // tagged "MainCamera" in the current world; nullptr when there is none.
    [[nodiscard]] static Camera* main();
    [[nodiscard]] static Camera* MainIn(const World& world);

    // Width over height of the bound display.
    [[nodiscard]] static float aspect();

    [[nodiscard]] Mat4 viewMatrix() const;
    // OpenGL clip space: depth maps to -1 at the near plane and +1 at the far plane.
    [[nodiscard]] Mat4 projectionMatrix() const;

    [[nodiscard]] Vec3 WorldToScreenPoint(Vec3 world) const;
    [[nodiscard]] Vec3 ScreenToWorldPoint(Vec3 screen) const;
    // From the near plane through the screen point.
    [[nodiscard]] Ray ScreenPointToRay(Vec2 screen) const;

private:
    bool listed_ = false;
};

}  // namespace platform
