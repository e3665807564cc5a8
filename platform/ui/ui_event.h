// An event UI elements raise (a button's onClick): listeners added in code, plus calls bound
// in scene data to registered methods of other objects' components.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/scene/component_registry.h"
#include "platform/scene/handle.h"

namespace platform {

// Calls `method` (from the registry's method table) on the first component of `target`
// whose type has it, enabled or not.
struct PersistentCall {
    ObjectHandle target;
    std::string method;
};

class UiEvent {
public:
    using Listener = std::function<void()>;
    using ListenerId = std::uint32_t;

    ListenerId AddListener(Listener listener);
    void RemoveListener(ListenerId id);
    // Code listeners only: calls bound in scene data stay.
    void RemoveAllListeners();
    [[nodiscard]] std::size_t listenerCount() const { return listeners_.size(); }

    void AddPersistentCall(ObjectHandle target, std::string method);
    void ClearPersistentCalls() { persistent_.clear(); }
    [[nodiscard]] std::span<const PersistentCall> persistentCalls() const { return persistent_; }

    // Scene-bound calls first, then code listeners in the order added. Listeners added or
    // removed by a listener take effect from the next Invoke. Calls whose target is gone
    // are skipped.
    void Invoke();

private:
    struct Entry {
        ListenerId id;
        // Shared, so running over a copy of the list copies no listener's captures.
        std::shared_ptr<const Listener> call;
    };
    struct Running;
    std::vector<PersistentCall> persistent_;
    std::vector<Entry> listeners_;
    ListenerId nextId_ = 1;
};

// [{"target": "<object path>", "method": "<Method>"}, ...]; targets resolve once the file's
// tree is built, and each must carry a component with that registered method.
template <>
struct FieldCodec<UiEvent> {
    static void Read(const Json& v, UiEvent& out, LoadContext& ctx);
};

}  // namespace platform
