/*
 * Turns JSON keys into a curve and samples it; Read enforces the time order that Evaluate's
 * front-to-back search depends on.
 */
#include "platform/anim/animation_curve.h"

#include "platform/scene/load_context.h"

namespace platform {

float AnimationCurve::Evaluate(float t) const {
    if (keys.empty()) return 0.0f;
    // Negated so that NaN also takes the first key's value.
    if (!(t > keys.front().time)) return keys.front().value;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const CurveKey& a = keys[i - 1];
        const CurveKey& b = keys[i];
        // Keys may share a time to make a jump: with [0, 0], [1, 5], [1, 9], t = 1 gives 5 and
        // anything later gives 9.
        if (t <= b.time) {
            const float span = b.time - a.time;
            return span > 0.0f ? a.value + (b.value - a.value) * ((t - a.time) / span) : b.value;
        }
    }
    return keys.back().value;
}

void FieldCodec<AnimationCurve>::Read(const Json& v, AnimationCurve& out, LoadContext& ctx) {
    if (!v.is_array()) ctx.Fail("expected a list of [time, value] keys");
    out.keys.clear();
    for (std::size_t i = 0; i < v.size(); ++i) {
        LoadContext::Scope scope(ctx, i);
        const Json& k = v[i];
        // Relies on Fail not returning, as k[0] and k[1] are read right after the check.
        if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number())
            ctx.Fail("expected a [time, value] key");
        const CurveKey key{k[0].get<float>(), k[1].get<float>()};
        if (!out.keys.empty() && key.time < out.keys.back().time) ctx.Fail("keys must be in time order");
        out.keys.push_back(key);
    }
}

}  // namespace platform
