// BulletController: a pooled shot that flies along a fixed world direction and switches itself
// off after its lifetime. Crowd and enemy bullets share it; only template and tag differ.
#pragma once

#include "platform/math/types.h"
#include "platform/scene/component.h"

class BulletController : public platform::Component {
public:
    float speed = 10.0f;
    float timeDisappear = 2.0f;
    platform::Vec3 dir{0.0f};
    bool isFire = false;

    platform::Routine CoDisappear();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void RegisterType();
};
