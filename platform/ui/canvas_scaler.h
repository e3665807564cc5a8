// How a root canvas maps its units to screen pixels.
#pragma once

#include <cstdint>

#include "platform/math/types.h"
#include "platform/scene/component.h"

namespace platform {

enum class ScaleMode : std::uint8_t { ConstantPixelSize, ScaleWithScreenSize };

// Blends the width ratio and the height ratio geometrically: 2^lerp(log2 w, log2 h, match).
// Degenerate sizes give 1; match is clamped to 0..1.
[[nodiscard]] float ScaleWithScreenSize(Vec2 screen, Vec2 reference, float matchWidthOrHeight);

class CanvasScaler : public Component {
public:
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1080.0f, 1920.0f};
    float matchWidthOrHeight = 0.0f;  // 0 follows the width, 1 the height
    float scaleFactor = 1.0f;         // ConstantPixelSize only

    // For the current screen size.
    [[nodiscard]] float ComputeScaleFactor() const;
};

}  // namespace platform
