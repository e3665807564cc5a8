// A label in the 3D world, placed by a plain Transform (damage numbers, gate values).
#pragma once

#include <string>

#include "platform/math/types.h"
#include "platform/scene/component.h"
#include "platform/ui/text_anchor.h"

namespace platform {

class TextMesh : public Component {
public:
    std::string text;
    Color color = kWhite;
    float characterSize = 1.0f;  // world units per font unit
    int fontSize = 0;            // 0: the font's own size
    TextAnchor anchor = TextAnchor::UpperLeft;
};

}  // namespace platform
