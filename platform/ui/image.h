// A sprite on a canvas, whole or partly filled (progress bars, cooldown rings).
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/graphic.h"

namespace platform {

enum class ImageType : std::uint8_t { Simple, Filled };
enum class FillMethod : std::uint8_t { Horizontal, Vertical, Radial360 };

// 0..1; NaN counts as empty.
[[nodiscard]] float ClampFillAmount(float amount);

class Image : public Graphic {
public:
    std::string sprite;  // resource path; empty draws a plain rect in `color`
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right,
    // 2 top, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;
    // Rounds a plain rect's corners (panels, buttons), in canvas units; at most half the
    // shorter side. A sprite's shape is drawn as it is.
    float cornerRadius = 0.0f;

    [[nodiscard]] float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount) { fillAmount_ = ClampFillAmount(amount); }

private:
    float fillAmount_ = 1.0f;
};

}  // namespace platform
