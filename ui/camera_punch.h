// CameraPunch: the boss fight's camera. Each boss burst pushes the camera in toward the fight
// and jolts it; with no burst for a while it eases back out. It moves the camera by an offset
// of its own on top of wherever the scene has put it, and draws its jolts from a generator of
// its own, so the fight itself plays exactly as it would without it.
#pragma once

#include "platform/math/types.h"
#include "platform/scene/component.h"
#include "platform/scene/scene_singleton.h"
#include "platform/sys/random.h"

class CameraPunch : public platform::Component {
public:
    using Singleton = platform::SceneSingleton<CameraPunch, platform::SingletonPolicy::LastWins>;
    static inline CameraPunch*& Instance = Singleton::live;

    float pushIn = 2.5f;          // world units along the camera's view
    float pushRate = 5.0f;        // how quickly the push follows, per second
    float holdSeconds = 0.8f;     // the push stays this long after a burst
    float shakeStrength = 0.12f;  // world units at the start of a jolt
    float shakeSeconds = 0.18f;

    void Burst();

    [[nodiscard]] platform::Vec3 offset() const { return applied_; }

    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;
    void OnDisable() override;

    static void RegisterType();

private:
    platform::RandomState random_{0x5eed};
    platform::Vec3 applied_{0.0f};
    float push_ = 0.0f;
    float hold_ = 0.0f;
    float shake_ = 0.0f;
};
