// Registration of the UI components for templates and scenes.
#pragma once

#include <array>
#include <utility>

#include "platform/scene/component_registry.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/font_style.h"
#include "platform/ui/image.h"
#include "platform/ui/text_anchor.h"

namespace platform {

template <>
struct EnumNames<TextAnchor> {
    static constexpr std::array values{
        std::pair{"UpperLeft", TextAnchor::UpperLeft},       std::pair{"UpperCenter", TextAnchor::UpperCenter},
        std::pair{"UpperRight", TextAnchor::UpperRight},     std::pair{"MiddleLeft", TextAnchor::MiddleLeft},
        std::pair{"MiddleCenter", TextAnchor::MiddleCenter}, std::pair{"MiddleRight", TextAnchor::MiddleRight},
        std::pair{"LowerLeft", TextAnchor::LowerLeft},       std::pair{"LowerCenter", TextAnchor::LowerCenter},
        std::pair{"LowerRight", TextAnchor::LowerRight},
    };
};

template <>
struct EnumNames<FontStyle> {
    static constexpr std::array values{std::pair{"Normal", FontStyle::Normal}, std::pair{"Bold", FontStyle::Bold}};
};

template <>
struct EnumNames<ImageType> {
    static constexpr std::array values{std::pair{"Simple", ImageType::Simple}, std::pair{"Filled", ImageType::Filled}};
};

template <>
struct EnumNames<FillMethod> {
    static constexpr std::array values{
        std::pair{"Horizontal", FillMethod::Horizontal},
        std::pair{"Vertical", FillMethod::Vertical},
        std::pair{"Radial360", FillMethod::Radial360},
    };
};

template <>
struct EnumNames<ScaleMode> {
    static constexpr std::array values{
        std::pair{"ConstantPixelSize", ScaleMode::ConstantPixelSize},
        std::pair{"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize},
    };
};

// RectTransform, Canvas, CanvasScaler, Text, TextMesh, Image, Button, EventSystem.
// The loader keeps a component's "type" key for the component's own type name, so in data
// an Image's type is written "imageType".
void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace platform
