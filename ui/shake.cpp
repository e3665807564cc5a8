/*
 * Turns a set start flag into one coroutine run, clearing the flag so that later frames do not
 * start another.
 */
#include "ui/shake.h"

#include "platform/scene/component_registry.h"
#include "platform/sys/random.h"
#include "platform/time/time.h"

using namespace platform;

void Shake::Update() {
    if (!start) return;
    start = false;
    StartCoroutine(Shaking());
}

Routine Shake::Shaking() {
    const Vec3 rest = transform().position();
    float t = 0.0f;
    while (t < duration) {
        t += Time::deltaTime();
        const float s = curve.Evaluate(duration > 0.0f ? t / duration : 1.0f);
        // Each offset is taken from rest, not from the last place, so the jolts do not add up and
        // drift.
        transform().SetPosition(rest + s * Random::InsideUnitSphere());
        co_await NextFrame{};
    }
    transform().SetPosition(rest);
}

void Shake::RegisterType() {
    ComponentRegistry::Instance()
        .Register<Shake>("Shake")
        .Field("start", &Shake::start)
        .Field("curve", &Shake::curve)
        .Field("duration", &Shake::duration)
        .Method("StartShake", &Shake::StartShake);
}
