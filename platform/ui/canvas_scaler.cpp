/*
 * Works out how many screen pixels one canvas unit covers, from a fixed factor or by comparing the
 * screen with a reference resolution.
 */
#include "platform/ui/canvas_scaler.h"

#include <algorithm>
#include <cmath>

#include "platform/display/display.h"

namespace platform {

float ScaleWithScreenSize(Vec2 screen, Vec2 reference, float matchWidthOrHeight) {
    // Written as a negated test so that a NaN size also gives 1.
    if (!(screen.x > 0 && screen.y > 0 && reference.x > 0 && reference.y > 0)) return 1.0f;
    const float match = std::isnan(matchWidthOrHeight) ? 0.0f : std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float logWidth = std::log2(screen.x / reference.x);
    const float logHeight = std::log2(screen.y / reference.y);
    // With twice the reference width, the same height and match 0.5, the logs are 1 and 0, giving
    // 2^0.5, about 1.41.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

float CanvasScaler::ComputeScaleFactor() const {
    // Zero, negative and NaN factors fall back to 1, so Canvas::size does not divide by zero.
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
    const Vec2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    return ScaleWithScreenSize(screen, referenceResolution, matchWidthOrHeight);
}

}  // namespace platform
