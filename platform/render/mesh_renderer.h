// Draws one of the renderer's built-in meshes with a material.
//
// The material is shared until someone asks for material(): from then on this renderer has
// its own copy, so recolouring one object never recolours the others using the same asset.
#pragma once

#include <optional>

#include "platform/render/material.h"
#include "platform/render/mesh_kind.h"
#include "platform/render/renderer.h"

namespace platform {

class MeshRenderer : public Renderer {
public:
    MeshKind mesh = MeshKind::Cube;

    [[nodiscard]] const MaterialRef& sharedMaterial() const { return shared_; }
    // Uses `material` from now on, dropping this renderer's own copy and colour.
    void SetSharedMaterial(MaterialRef material);

    // This renderer's own copy, made from the shared material on first use.
    [[nodiscard]] Material& material();
    void SetMaterial(Material material) { own_ = std::move(material); }
    [[nodiscard]] bool hasOwnMaterial() const { return own_.has_value(); }

    // The colour and shader it draws with now.
    [[nodiscard]] Color color() const;
    [[nodiscard]] Shader shader() const;
    // Shorthand for material().SetColor(c).
    void SetColor(Color color) { material().SetColor(color); }

    void AppendTo(DrawList& out) const override;

private:
    friend void RegisterRenderComponents(ComponentRegistry& registry);
    MaterialRef shared_;
    std::optional<Material> own_;
    // A colour from the scene file; kept apart from own_ so thousands of tinted copies
    // cost no material each, and so it survives "material" being read after it.
    std::optional<Color> colorOverride_;
};

}  // namespace platform
