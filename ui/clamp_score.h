// ClampScore: keeps an interface element over this 3D object on screen (the label over the boss).
#pragma once

#include "platform/math/types.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"

class ClampScore : public platform::Component {
public:
    void FixedUpdate() override;

    static void RegisterType();

private:
    platform::ObjectHandle goScore;
    platform::Vec3 offset{0.0f};
};
