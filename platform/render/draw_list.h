// What one frame draws, gathered from the scene for the GL host: per mesh kind and shader one
// array of instances (one instanced draw call each), the sprites, and the main camera.
// Clearing keeps every array's storage, so a steady scene gathers without allocating.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/math/types.h"
#include "platform/render/material.h"
#include "platform/render/mesh_kind.h"
#include "platform/render/sprite.h"

namespace platform {

class World;

struct Instance {
    Mat4 model{1.0f};
    Color color = kWhite;
};

struct InstanceBatch {
    MeshKind mesh = MeshKind::Cube;
    Shader shader = Shader::Lit;
    std::vector<Instance> instances;
};

struct SpriteInstance {
    Mat4 model{1.0f};  // already scaled by the sprite's size
    Color color = kWhite;
    SpriteShape shape = SpriteShape::Square;
    bool flipX = false;
    bool flipY = false;
};

struct CameraView {
    Mat4 view{1.0f};
    Mat4 projection{1.0f};
    Vec3 position{0.0f};
    Color background = kBlack;
};

class DrawList {
public:
    DrawList();

    void Clear();
    void Add(MeshKind mesh, Shader shader, const Mat4& model, Color color) {
        batch(mesh, shader).instances.push_back({model, color});
    }
    void AddSprite(const SpriteInstance& sprite) { sprites_.push_back(sprite); }

    [[nodiscard]] InstanceBatch& batch(MeshKind mesh, Shader shader) { return batches_[IndexOf(mesh, shader)]; }
    [[nodiscard]] const InstanceBatch& batch(MeshKind mesh, Shader shader) const {
        return batches_[IndexOf(mesh, shader)];
    }
    // Every (mesh, shader) pair, opaque shaders first; empty batches included.
    [[nodiscard]] std::span<const InstanceBatch> batches() const { return batches_; }
    // In gathering order, which the host keeps for overlapping transparent pictures.
    [[nodiscard]] std::span<const SpriteInstance> sprites() const { return sprites_; }
    [[nodiscard]] std::size_t instanceCount() const;

    // The main camera's view; empty when the scene has none.
    std::optional<CameraView> camera;

private:
    [[nodiscard]] static std::size_t IndexOf(MeshKind mesh, Shader shader) {
        return static_cast<std::size_t>(shader) * kMeshKindCount + static_cast<std::size_t>(mesh);
    }
    std::array<InstanceBatch, kMeshKindCount * kShaderCount> batches_;
    std::vector<SpriteInstance> sprites_;
};

// Fills `out` (cleared first) from the active, enabled renderers of `world` and its main camera.
void GatherDrawables(const World& world, DrawList& out);

}  // namespace platform
