/*
 * Lays a short push and shake over the camera's own position. Burst only sets two timers;
 * LateUpdate runs them down, builds an offset from them and swaps it for the one applied before.
 * OnDisable takes that offset back, so applied_ has to match what was last added.
 */
#include "ui/camera_punch.h"

#include <algorithm>

#include "platform/scene/component_registry.h"
#include "platform/scene/game_object.h"
#include "platform/time/time.h"

using namespace platform;

void CameraPunch::Awake() { Singleton::Claim(*this); }

void CameraPunch::OnDestroy() { Singleton::Release(*this); }

// A new burst restarts both timers and doesn't add to the time left.
void CameraPunch::Burst() {
    hold_ = holdSeconds;
    shake_ = shakeSeconds;
}

void CameraPunch::LateUpdate() {
    const float dt = Time::deltaTime();
    hold_ = std::max(hold_ - dt, 0.0f);
    shake_ = std::max(shake_ - dt, 0.0f);
    const float goal = hold_ > 0.0f ? pushIn : 0.0f;
    // The clamp stops a long frame from overshooting. At a rate of 5, a 0.02 s frame closes a
    // tenth of the gap.
    push_ += (goal - push_) * std::clamp(pushRate * dt, 0.0f, 1.0f);
    // Easing alone only creeps towards zero, so the tail is cut off.
    if (goal == 0.0f && push_ < 0.02f) push_ = 0.0f;
    Vec3 offset = transform().localRotation() * Vec3(0.0f, 0.0f, push_);
    if (shake_ > 0.0f && shakeSeconds > 0.0f)
        offset += random_.InsideUnitSphere() * (shakeStrength * shake_ / shakeSeconds);
    if (offset == applied_) return;
    // Only its own offset is taken back, so the scene's moves of the camera stand.
    transform().SetLocalPosition(transform().localPosition() - applied_ + offset);
    applied_ = offset;
}

void CameraPunch::OnDisable() {
    transform().SetLocalPosition(transform().localPosition() - applied_);
    applied_ = Vec3(0.0f);
    push_ = hold_ = shake_ = 0.0f;
}

void CameraPunch::RegisterType() {
    ComponentRegistry::Instance()
        .Register<CameraPunch>("CameraPunch")
        .Field("pushIn", &CameraPunch::pushIn)
        .Field("pushRate", &CameraPunch::pushRate)
        .Field("holdSeconds", &CameraPunch::holdSeconds)
        .Field("shakeStrength", &CameraPunch::shakeStrength)
        .Field("shakeSeconds", &CameraPunch::shakeSeconds)
        .Method("Burst", &CameraPunch::Burst);
}
