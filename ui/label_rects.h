// Where labels land on screen, worked out without the renderer's font: a 3D label's block is
// measured from the typeface's advances (generously, so the glyphs as drawn always fit inside)
// and projected as the renderer stands it, upright and turned to the camera.
#pragma once

#include <optional>
#include <string_view>

#include "platform/math/types.h"
#include "platform/ui/rect_transform.h"

namespace platform {
class Camera;
class TextMesh;
}  // namespace platform

// Width of one line of `text` in ems, never less than the drawn glyphs take.
[[nodiscard]] float EstimateLineEms(std::string_view text);

// The screen pixels (origin bottom left) a 3D label may cover; nullopt when it draws nothing
// or stands behind the camera.
[[nodiscard]] std::optional<platform::Rect> EstimateLabelRect(const platform::TextMesh& label,
                                                              const platform::Camera& camera);

[[nodiscard]] bool Overlap(const platform::Rect& a, const platform::Rect& b);
