// Builds object trees from template and scene JSON. Hooks do not run while a tree is built:
// references are resolved first, then Awake/OnEnable run over the finished tree in file order.
#pragma once

#include <vector>

#include "platform/scene/load_context.h"
#include "platform/scene/resources.h"

namespace platform {

class GameObject;
class World;

class SceneBuilder {
public:
    // The template's root and children, dormant, under `parent`. Throws LoadError (and leaves
    // nothing behind) for broken content.
    static GameObject& BuildTemplate(World& world, const Template& source, GameObject* parent);
    // A scene file: {"name": ..., "objects": [trees]}; returns the top-level objects, dormant.
    static std::vector<GameObject*> BuildScene(World& world, const Template& scene);

private:
    static GameObject& BuildNode(World& world, const Json& node, LoadContext& ctx, GameObject* parent, int depth);
    static void ApplyNode(World& world, GameObject& object, const Json& node, LoadContext& ctx, int depth);
    static void Link(GameObject& child, GameObject* parent);
};

}  // namespace platform
