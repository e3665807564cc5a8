/*
 * Adds one tinted, sized instance per renderer, or none without a sprite.
 */
#include "platform/render/sprite_renderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/draw_list.h"

namespace platform {

void SpriteRenderer::AppendTo(DrawList& out) const {
    if (!sprite) return;
    // Size applies before the object's scale: 2 at scale 3 draws 6 wide.
    const Mat4 model = glm::scale(transform().localToWorldMatrix(), Vec3(sprite->size, 1.0f));
    out.AddSprite({model, sprite->color * color, sprite->shape, flipX, flipY});
}

}  // namespace platform
