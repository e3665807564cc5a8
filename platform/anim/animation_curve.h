// A curve of keys (time, value), read between keys by straight lines and held flat beyond the
// first and last key. JSON: [[0, 0], [0.5, 1], [1, 0]].
#pragma once

#include <vector>

#include "platform/scene/component_registry.h"

namespace platform {

struct CurveKey {
    float time = 0.0f;
    float value = 0.0f;
};

struct AnimationCurve {
    std::vector<CurveKey> keys;  // in time order

    [[nodiscard]] float Evaluate(float t) const;
};

template <>
struct FieldCodec<AnimationCurve> {
    static void Read(const Json& v, AnimationCurve& out, LoadContext& ctx);
};

}  // namespace platform
