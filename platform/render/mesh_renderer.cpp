/*
 * Settles which colour and shader a mesh is drawn with: the renderer's own material first, then
 * the scene file's colour, then the shared asset, then defaults.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/render/draw_list.h"

namespace platform {

void MeshRenderer::SetSharedMaterial(MaterialRef material) {
    shared_ = std::move(material);
    own_.reset();
    colorOverride_.reset();
}

Material& MeshRenderer::material() {
    if (!own_) {
        // The scene file's colour is folded into the copy, because color() stops looking at
        // colorOverride_ once own_ exists.
        own_ = shared_ ? *shared_ : Material();
        if (colorOverride_) own_->SetColor(*colorOverride_);
    }
    return *own_;
}

Color MeshRenderer::color() const {
    if (own_) return own_->color();
    if (colorOverride_) return *colorOverride_;
    return shared_ ? shared_->color() : kWhite;
}

Shader MeshRenderer::shader() const {
    if (own_) return own_->shader();
    return shared_ ? shared_->shader() : Shader::Lit;
}

void MeshRenderer::AppendTo(DrawList& out) const { out.Add(mesh, shader(), transform().localToWorldMatrix(), color()); }

}  // namespace platform
