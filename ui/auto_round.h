// AutoRound: spins its object every frame, about its own axes (isRound) and/or in world angles
// (isRotate), by velocity x speed degrees per second.
#pragma once

#include "platform/math/types.h"
#include "platform/scene/component.h"

class AutoRound : public platform::Component {
public:
    bool isRound = false;
    bool isRotate = false;
    float speed = 0.0f;
    platform::Vec3 velocity{0.0f, -1.0f, 0.0f};

    void Update() override;

    static void RegisterType();
};
