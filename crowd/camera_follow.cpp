/*
 * Start records the camera's offset from its target, and isLook then picks the path each frame:
 * Update turns the camera by tween, or LateUpdate eases its z alone.
 */
#include "crowd/camera_follow.h"

#include <algorithm>

#include "platform/scene/component_registry.h"
#include "platform/time/time.h"
#include "platform/tween/tween.h"

using namespace platform;

void CameraFollow::Start() {
    if (const Transform* t = target.get()) offset = transform().position() - t->position();
}

void CameraFollow::Update() {
    if (!isLook) return;
    if (const Transform* t = target.get()) Tweens::LookAt(transform(), t->position(), 0.2f).SetEase(Ease::Linear);
}

void CameraFollow::LateUpdate() {
    if (isLook) return;
    const Transform* t = target.get();
    if (!t) return;
    const Vec3 current = transform().position();
    const Vec3 goal{current.x, current.y, t->position().z + offset.z};
    // With smoothing 5, a 0.02 s frame covers a tenth of the gap; the clamp keeps a 0.3 s frame
    // (1.5) from overshooting the goal.
    const float step = std::clamp(smoothing * Time::deltaTime(), 0.0f, 1.0f);
    transform().SetPosition(current + (goal - current) * step);
}

void CameraFollow::RegisterType() {
    ComponentRegistry::Instance()
        .Register<CameraFollow>("CameraFollow")
        .Field("target", &CameraFollow::target)
        .Field("smoothing", &CameraFollow::smoothing)
        .Field("isLook", &CameraFollow::isLook);
}
