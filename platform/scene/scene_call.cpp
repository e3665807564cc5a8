/*
 * Binds calls written in scene data to component methods. Reading a call checks its shape at once
 * but defers finding the target until the tree is built, since the target may come later in the
 * file. Invoke then looks the method up by name on the live target each time, so a target or
 * component that has gone since gives a console line and false.
 */
#include "platform/scene/scene_call.h"

#include "platform/scene/scene_manager.h"
#include "platform/sys/console.h"

namespace platform {

namespace {
// The first component in list order that has the method wins; components without a type are passed
// over.
const MethodCall* FindOn(GameObject& object, std::string_view method, Component** owner) {
    for (const auto& c : object.components()) {
        if (const ComponentType* type = c->type()) {
            if (const MethodCall* call = type->FindMethod(method)) {
                *owner = c.get();
                return call;
            }
        }
    }
    return nullptr;
}
}  // namespace

bool SceneCall::Invoke() const {
    GameObject* object = target.get();
    if (!object) {
        Console::Log("scene call '" + method + "': the target is gone");
        return false;
    }
    Component* owner = nullptr;
    const MethodCall* call = FindOn(*object, method, &owner);
    if (!call) {
        Console::Log("scene call: " + object->name() + " has no method '" + method + "'");
        return false;
    }
    (*call)(*owner);
    return true;
}

void FieldCodec<SceneCall>::Read(const Json& v, SceneCall& out, LoadContext& ctx) {
    if (!v.is_object()) ctx.Fail("expected {\"target\": \"<object path>\", \"method\": \"<Name>\"}");
    for (const auto& [key, value] : v.items()) {
        if (key != "target" && key != "method") ctx.Fail("unknown field '" + key + "' of a scene call");
    }
    auto target = v.find("target");
    auto method = v.find("method");
    if (target == v.end() || !target->is_string() || method == v.end() || !method->is_string())
        ctx.Fail("expected {\"target\": \"<object path>\", \"method\": \"<Name>\"}");
    out.method = method->get<std::string>();
    // The deferred lambda writes through this address, so `out` has to stay where it is until
    // ResolveDeferred has run.
    SceneCall* slot = &out;
    std::string path = target->get<std::string>();
    ctx.Defer([slot, path](LoadContext& c) {
        GameObject* object = c.FindByPath(path);
        if (!object) c.Fail("no object at '" + path + "'");
        Component* owner = nullptr;
        if (!FindOn(*object, slot->method, &owner)) c.Fail("'" + path + "' has no method '" + slot->method + "'");
        slot->target = object->handle();
    });
}

void CallOnStart::Start() {
    for (const auto& call : calls) call.Invoke();
}

void LoadSceneOnStart::Start() { StartCoroutine(CoLoad()); }

Routine LoadSceneOnStart::CoLoad() {
    // Without a delay there is no wait at all, so the load is requested within Start itself.
    if (delay > 0.0f) co_await WaitForSeconds{delay};
    SceneManager::LoadScene(buildIndex);
}

// Scene files use these strings as "type" and field keys, so changing one breaks the files that
// use it.
void RegisterSceneComponents(ComponentRegistry& registry) {
    registry.Register<CallOnStart>("CallOnStart").Field("calls", &CallOnStart::calls);
    registry.Register<LoadSceneOnStart>("LoadSceneOnStart")
        .Field("buildIndex", &LoadSceneOnStart::buildIndex)
        .Field("delay", &LoadSceneOnStart::delay);
}

}  // namespace platform
