// BulletController: a pooled shot that flies along a fixed world direction and switches itself
// off after its lifetime. Crowd and enemy bullets share it; only template and tag differ. The
// flight and the lifetime timer (CoDisappear) are kept by BulletSystem, for all bullets at once.
#pragma once

#include <cstdint>

#include "platform/math/types.h"
#include "platform/scene/component.h"

class BulletSystem;

class BulletController : public platform::Component {
public:
    float speed = 10.0f;
    float timeDisappear = 2.0f;
    platform::Vec3 dir{0.0f};
    bool isFire = false;

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

    static void RegisterType();

private:
    friend class BulletSystem;
    BulletSystem* system_ = nullptr;  // of its World, which it never leaves
    std::int32_t slot_ = -1;          // in the system while enabled
    bool started_ = false;
};
