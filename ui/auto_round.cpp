/*
 * Adds one frame's share of velocity x speed, in degrees, to the object's rotation.
 */
#include "ui/auto_round.h"

#include "platform/scene/component_registry.h"
#include "platform/time/time.h"

using namespace platform;

void AutoRound::Update() {
    const Vec3 d = velocity * speed * Time::deltaTime();
    // Multiplying on the right turns the object about its own axes. The quaternion takes radians,
    // while the Euler angles below stay in degrees.
    if (isRound) transform().SetLocalRotation(transform().localRotation() * Quat(glm::radians(d)));
    if (isRotate) transform().SetEulerAngles(transform().eulerAngles() + d);
}

void AutoRound::RegisterType() {
    ComponentRegistry::Instance()
        .Register<AutoRound>("AutoRound")
        .Field("isRound", &AutoRound::isRound)
        .Field("isRotate", &AutoRound::isRotate)
        .Field("speed", &AutoRound::speed)
        .Field("velocity", &AutoRound::velocity);
}
