// A flat label on a canvas.
#pragma once

#include <string>

#include "platform/ui/font_style.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text_anchor.h"

namespace platform {

class Text : public Graphic {
public:
    Text() { color = kBlack; }

    std::string text;
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bestFit = false;  // shrink the font until the text fits its rect
};

}  // namespace platform
