// Shake: set `start` and the object jolts about where it stood for `duration` seconds, as far
// as `curve` says at each moment, then settles back exactly where it was.
#pragma once

#include "platform/anim/animation_curve.h"
#include "platform/scene/component.h"

class Shake : public platform::Component {
public:
    bool start = false;
    platform::AnimationCurve curve;
    float duration = 1.0f;

    // For scene events and animations that cannot set a field.
    void StartShake() { start = true; }

    void Update() override;

    static void RegisterType();

private:
    platform::Routine Shaking();
};
