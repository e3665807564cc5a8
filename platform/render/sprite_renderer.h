// Draws a sprite's picture on the object's local XY plane, facing along its forward axis.
#pragma once

#include "platform/math/types.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"

namespace platform {

class SpriteRenderer : public Renderer {
public:
    SpriteRef sprite;
    Color color = kWhite;  // multiplies the sprite's own colour
    bool flipX = false;
    bool flipY = false;

    void AppendTo(DrawList& out) const override;
};

}  // namespace platform
