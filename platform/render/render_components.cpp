/*
 * Tells the component registry which JSON fields each render component accepts. Plain members are
 * bound directly; fields that must go through a setter or touch several members get a custom
 * reader. MeshRenderer's readers work on its private state so that "material" and "color" can come
 * in either order.
 */
#include "platform/render/render_components.h"

#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/component_registry.h"

namespace platform {

void ReadEnabledField(Component& component, const Json& value, LoadContext& ctx) {
    bool on = true;
    FieldCodec<bool>::Read(value, on, ctx);
    // Goes through SetEnabled instead of writing a flag directly.
    component.SetEnabled(on);
}

void RegisterRenderComponents(ComponentRegistry& registry) {
    registry.Register<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Custom("enabled", ReadEnabledField);

    registry.Register<MeshRenderer>("MeshRenderer")
        .Field("mesh", &MeshRenderer::mesh)
        .Custom("material",
                [](MeshRenderer& r, const Json& v, LoadContext& ctx) {
                    // Only the asset changes: a "color" read before it still applies.
                    FieldCodec<MaterialRef>::Read(v, r.shared_, ctx);
                    // An own copy would hide the newly read asset, since color() and shader() look
                    // at it first.
                    r.own_.reset();
                })
        .Custom("color",
                [](MeshRenderer& r, const Json& v, LoadContext& ctx) {
                    Color c;
                    FieldCodec<Color>::Read(v, c, ctx);
                    // Kept even when an own copy exists, so it still applies if a later "material"
                    // drops that copy.
                    r.colorOverride_ = c;
                    // The own copy wins while it exists, so it has to take the new colour too.
                    if (r.own_) r.own_->SetColor(c);
                })
        .Custom("enabled", ReadEnabledField);

    registry.Register<SpriteRenderer>("SpriteRenderer")
        .Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY)
        .Custom("enabled", ReadEnabledField);
}

}  // namespace platform
