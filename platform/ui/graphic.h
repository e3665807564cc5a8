// What a canvas draws: the shared part of Image and Text.
#pragma once

#include "platform/math/types.h"
#include "platform/scene/component.h"

namespace platform {

class Graphic : public Component {
public:
    Color color = kWhite;
    // Takes part in pointer hit tests (even when fully transparent).
    bool raycastTarget = true;
};

}  // namespace platform
