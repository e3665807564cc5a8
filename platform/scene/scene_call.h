// Calls bound in scene data: {"target": "<object path>", "method": "<Name>"} calls the named
// method (from the registry's method table) on the first component of the target that has it.
// Buttons, start triggers and other scene events use them to reach game code without code.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/handle.h"

namespace platform {

struct SceneCall {
    ObjectHandle target;
    std::string method;

    // False (with a console line) when the target is gone or has no such method.
    bool Invoke() const;
};

template <>
struct FieldCodec<SceneCall> {
    static void Read(const Json& v, SceneCall& out, LoadContext& ctx);
};

// Runs its calls once, when it starts (the first frame after its scene was built).
class CallOnStart : public Component {
public:
    std::vector<SceneCall> calls;
    void Start() override;
};

// Loads a scene by build number once it starts (after `delay` seconds of game time).
class LoadSceneOnStart : public Component {
public:
    int buildIndex = 1;
    float delay = 0.0f;
    void Start() override;

private:
    Routine CoLoad();
};

void RegisterSceneComponents(ComponentRegistry& registry);

}  // namespace platform
