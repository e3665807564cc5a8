// A label in the 3D world, placed by a plain Transform (damage numbers, gate values).
#pragma once

#include <string>

#include "platform/math/types.h"
#include "platform/scene/component.h"
#include "platform/ui/font_style.h"
#include "platform/ui/text_anchor.h"

namespace platform {

class TextMesh : public Component {
public:
    std::string text;
    Color color = kWhite;
    // A line's em is characterSize × fontSize / 10 world units, times the object's scale.
    float characterSize = 1.0f;
    int fontSize = 0;  // 0: the default size, 13
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor anchor = TextAnchor::UpperLeft;
};

}  // namespace platform
