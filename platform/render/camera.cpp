/*
 * Tracks the switched-on cameras, picks the main one, and converts points between world space and
 * screen pixels. OnEnable, OnDisable and the destructor keep one list shared by all worlds, so
 * MainIn has to filter by world. The conversions rest on the camera's transform and the current
 * screen size, so a resize changes their results at once.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "platform/display/display.h"
#include "platform/scene/world.h"

namespace platform {

namespace {

std::vector<Camera*>& Enabled() {
    static std::vector<Camera*> cameras;
    return cameras;
}

// A display not yet sized (a headless start) still divides safely.
Vec2 ScreenSize() {
    return {static_cast<float>(std::max(1, Screen::width())), static_cast<float>(std::max(1, Screen::height()))};
}

// Pixels to -1..1 and back.
Vec2 ScreenToNdc(Vec2 screen) { return 2.0f * screen / ScreenSize() - 1.0f; }
// The centre, NDC 0, lands on half the size: x = 960 on a screen 1920 wide.
Vec2 NdcToScreen(Vec2 ndc) { return (ndc * 0.5f + 0.5f) * ScreenSize(); }

}  // namespace

// A world torn down skips OnDisable; the destructor still unlists.
Camera::~Camera() {
    if (listed_) std::erase(Enabled(), this);
}

void Camera::OnEnable() {
    if (listed_) return;
    Enabled().push_back(this);
    listed_ = true;
}

void Camera::OnDisable() {
    if (!listed_) return;
    std::erase(Enabled(), this);
    listed_ = false;
}

Camera* Camera::main() {
    const World* world = World::CurrentOrNull();
    return world ? MainIn(*world) : nullptr;
}

Camera* Camera::MainIn(const World& world) {
    for (Camera* c : Enabled()) {
        // List order decides between several matches, and a camera switched off and on again goes
        // to the back.
        if (&c->gameObject().world() == &world && c->gameObject().CompareTag("MainCamera")) return c;
    }
    return nullptr;
}

float Camera::aspect() {
    const Vec2 size = ScreenSize();
    return size.x / size.y;
}

Mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    const Vec3 eye = t.position();
    return glm::lookAtLH(eye, eye + t.forward(), t.up());
}

Mat4 Camera::projectionMatrix() const {
    if (orthographic) {
        // Size 5 at 1920x1080 gives h = 5 and w = 8.89, a view about 17.8 by 10 units.
        const float h = orthographicSize;
        const float w = h * aspect();
        return glm::orthoLH_NO(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Vec4 view = viewMatrix() * Vec4(world, 1.0f);
    const Vec4 clip = projectionMatrix() * view;
    // On the camera's own plane the point has no screen position; keep it finite.
    const float w = std::abs(clip.w) < 1e-6f ? std::copysign(1e-6f, clip.w) : clip.w;
    const Vec2 screen = NdcToScreen(Vec2(clip) / w);
    // Depth comes from view space, not clip space, so ScreenToWorldPoint can take this result
    // back.
    return {screen, view.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    const Vec2 ndc = ScreenToNdc(Vec2(screen));
    const float depth = screen.z;
    // A perspective view widens with depth: at 60 degrees and depth 10 the half height is 5.77. An
    // orthographic one stays the same.
    const float halfHeight = orthographic ? orthographicSize : depth * std::tan(glm::radians(fieldOfView) * 0.5f);
    const Vec3 local{ndc.x * halfHeight * aspect(), ndc.y * halfHeight, depth};
    const Transform& t = transform();
    return t.position() + t.right() * local.x + t.up() * local.y + t.forward() * local.z;
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    const Vec3 origin = ScreenToWorldPoint({screen, nearClipPlane});
    // Perspective rays fan out from the eye, so the near plane must lie in front of it for a
    // direction to exist; orthographic rays are parallel.
    const Vec3 direction = orthographic ? transform().forward() : glm::normalize(origin - transform().position());
    return {origin, direction};
}

}  // namespace platform
