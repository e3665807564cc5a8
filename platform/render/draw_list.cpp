/*
 * Sorts a world's drawables into batches whose mesh and shader are fixed at construction, so
 * gathering only refills their instances. GatherDrawables clears the list, takes the main camera's
 * view, then lets each listed renderer append itself.
 */
#include "platform/render/draw_list.h"

#include "platform/render/camera.h"
#include "platform/render/renderer.h"

namespace platform {

DrawList::DrawList() {
    for (std::size_t s = 0; s < kShaderCount; ++s) {
        for (std::size_t m = 0; m < kMeshKindCount; ++m) {
            // Same layout as IndexOf: Sphere (1) with Unlit (1) among 24 meshes is slot 25.
            InstanceBatch& b = batches_[s * kMeshKindCount + m];
            b.mesh = static_cast<MeshKind>(m);
            b.shader = static_cast<Shader>(s);
        }
    }
}

void DrawList::Clear() {
    for (auto& b : batches_) b.instances.clear();
    sprites_.clear();
    camera.reset();
}

std::size_t DrawList::instanceCount() const {
    std::size_t n = sprites_.size();
    for (const auto& b : batches_) n += b.instances.size();
    return n;
}

void GatherDrawables(const World& world, DrawList& out) {
    out.Clear();
    if (const Camera* cam = Camera::MainIn(world)) {
        out.camera =
            CameraView{cam->viewMatrix(), cam->projectionMatrix(), cam->transform().position(), cam->backgroundColor};
    }
    for (const Renderer* r : Renderer::Enabled()) {
        // The enabled list spans all worlds.
        if (&r->gameObject().world() == &world) r->AppendTo(out);
    }
}

}  // namespace platform
