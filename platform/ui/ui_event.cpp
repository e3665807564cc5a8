/*
 * Raises an event by walking two lists, calls bound to a target object and method name and then
 * plain callbacks. Bound calls can come from scene data: reading tests the shape of an entry at
 * once and leaves finding its target to a deferred step. Adding to either list also makes room in
 * a scratch set shared by events, and Invoke fills and walks that set instead of the event's own
 * lists.
 */
#include "platform/ui/ui_event.h"

#include <algorithm>

#include "platform/sys/console.h"

namespace platform {

namespace {

// Both the scene reader and Invoke look methods up here, so a binding accepted at load is found by
// the same rule when it runs. The result is borrowed from the object, and null means that no live
// component has the method.
Component* FindMethodOwner(const GameObject& object, std::string_view method) {
    for (const auto& component : object.components()) {
        if (!IsComponentAlive(&object, component.get())) continue;
        // type() can be null, so it is tested before the method table is asked.
        if (const ComponentType* type = component->type(); type && type->FindMethod(method)) return component.get();
    }
    return nullptr;
}

}  // namespace

// What Invoke runs over: copies of the event's lists, so listeners may edit the event (or
// destroy its owner) while it runs. One set serves every event, outside any of them, and keeps
// its room, so a press in play allocates nothing; an Invoke inside another makes its own.
struct UiEvent::Running {
    // The first `persistentCount` are this run's; the rest keep their names' room for the next.
    std::vector<PersistentCall> persistent;
    std::size_t persistentCount = 0;
    std::vector<Entry> listeners;
    bool inUse = false;

    void CopyCalls(const std::vector<PersistentCall>& calls) {
        // Grows but does not shrink, as shrinking would destroy strings and their room. After a
        // run of 3 calls, a run of 1 leaves three elements here and persistentCount at 1.
        if (persistent.size() < calls.size()) persistent.resize(calls.size());
        std::copy(calls.begin(), calls.end(), persistent.begin());  // assigns: a name keeps its room
        persistentCount = calls.size();
    }

    static Running& Shared() {
        static Running running;
        return running;
    }
};

// Ids count up from 1 and are not given back on removal, so a stale id does not hit a newer
// listener unless the 32-bit counter wraps.
UiEvent::ListenerId UiEvent::AddListener(Listener listener) {
    const ListenerId id = nextId_++;
    listeners_.push_back({id, std::make_shared<const Listener>(std::move(listener))});
    Running& shared = Running::Shared();
    // While the set is in use an Invoke is walking this vector, and a reserve could move the
    // entries under its loop.
    if (!shared.inUse) shared.listeners.reserve(listeners_.size());
    return id;
}

// An unknown id removes nothing. During an Invoke the copied entry still shares ownership of the
// callback, so a listener may remove itself while it runs.
void UiEvent::RemoveListener(ListenerId id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
}

void UiEvent::RemoveAllListeners() { listeners_.clear(); }

void UiEvent::AddPersistentCall(ObjectHandle target, std::string method) {
    persistent_.push_back({target, std::move(method)});
    Running& shared = Running::Shared();
    // The running Invoke holds a span over these calls, which a resize would leave dangling.
    if (shared.inUse) return;
    if (shared.persistent.size() < persistent_.size()) shared.persistent.resize(persistent_.size());
    for (std::size_t i = 0; i < persistent_.size(); ++i) {
        std::string& name = shared.persistent[i].method;
        // Slot i serves the i-th call of whichever event runs, so it keeps the longest room asked
        // so far: a capacity of 20 stays 20 when a name of 8 comes.
        name.reserve(std::max(name.capacity(), persistent_[i].method.size()));
    }
}

void UiEvent::Invoke() {
    Running& shared = Running::Shared();
    // Declared before the release guard, so it is destroyed after it; the guard may refer to this
    // object.
    Running own;
    Running& running = shared.inUse ? own : shared;
    running.inUse = true;
    running.CopyCalls(persistent_);
    running.listeners.assign(listeners_.begin(), listeners_.end());
    // Hands the shared set back (its room kept) however the calls end.
    struct Release {
        Running& running;
        ~Release() {
            running.persistentCount = 0;
            running.listeners.clear();
            running.inUse = false;
        }
    } release{running};
    // From here on no member of the event is read, which is what lets a listener destroy it.
    const std::span<const PersistentCall> persistent(running.persistent.data(), running.persistentCount);
    const std::vector<Entry>& listeners = running.listeners;
    for (const PersistentCall& call : persistent) {
        // Resolved right before the call, so a target destroyed by an earlier call of this run is
        // skipped.
        GameObject* target = call.target.get();
        if (!target) continue;
        Component* owner = FindMethodOwner(*target, call.method);
        if (!owner) {
            Console::Log("UiEvent: no component of '" + target->name() + "' has a method '" + call.method + "'");
            continue;
        }
        (*owner->type()->FindMethod(call.method))(*owner);
    }
    for (const Entry& entry : listeners) {
        // Calling an empty std::function would throw, so an entry without a callable is passed
        // over.
        if (entry.call && *entry.call) (*entry.call)();
    }
}

// Replaces the bound calls already there, so an empty list leaves none. The steps after each check
// rely on Fail not returning.
void FieldCodec<UiEvent>::Read(const Json& v, UiEvent& out, LoadContext& ctx) {
    if (!v.is_array()) ctx.Fail("expected a list of {\"target\": ..., \"method\": ...}");
    out.ClearPersistentCalls();
    for (std::size_t i = 0; i < v.size(); ++i) {
        LoadContext::Scope at(ctx, i);
        const Json& call = v[i];
        if (!call.is_object()) ctx.Fail("expected {\"target\": ..., \"method\": ...}");
        for (const auto& [key, value] : call.items()) {
            if (key != "target" && key != "method") ctx.Fail("unknown field '" + key + "'");
        }
        const auto target = call.find("target");
        const auto method = call.find("method");
        if (target == call.end() || !target->is_string())
            ctx.Fail("a listener needs \"target\": the path of an object");
        if (method == call.end() || !method->is_string() || method->get_ref<const std::string&>().empty())
            ctx.Fail("a listener needs \"method\": a method name");
        // The event is captured by address and must stay where it is until the deferred step runs.
        // Path and name are copied, so that step needs nothing from the JSON.
        ctx.Defer([event = &out, path = target->get<std::string>(), name = method->get<std::string>()](LoadContext& c) {
            GameObject* object = c.FindByPath(path);
            if (!object) c.Fail("no object at '" + path + "'");
            if (!FindMethodOwner(*object, name))
                c.Fail("no component of the object at '" + path + "' has a method '" + name + "'");
            event->AddPersistentCall(object->handle(), name);
        });
    }
}

}  // namespace platform
