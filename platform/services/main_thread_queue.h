// Hands service completions and notifications to the main thread.
//
// Any thread may post; the main thread drains once per frame. A task never runs in the drain
// that follows its post but in a later one, so a completion can never re-enter the call that
// caused it, nor run in the frame that made the request.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <variant>
#include <vector>

#include "platform/scene/handle.h"

namespace platform {

// Whether the owner of a callback is still there. Checked on the main thread just before the
// call, so a callback whose owner is gone is dropped instead of touching freed state.
class Liveness {
public:
    // No owner: always alive.
    Liveness() = default;
    template <class T>
    Liveness(const std::shared_ptr<T>& owner) : target_(std::weak_ptr<const void>(owner)) {}
    template <class T>
    Liveness(const std::weak_ptr<T>& owner) : target_(std::weak_ptr<const void>(owner)) {}
    Liveness(ObjectHandle object) : target_(object) {}
    template <class T>
    Liveness(const Ref<T>& component) : target_(ComponentLink{component.object(), component.get()}) {}

    // Main thread only: scene handles resolve through the current World.
    [[nodiscard]] bool Alive() const;

private:
    struct ComponentLink {
        ObjectHandle object;
        const Component* component = nullptr;
    };
    std::variant<std::monostate, std::weak_ptr<const void>, ObjectHandle, ComponentLink> target_;
};

class MainThreadQueue {
public:
    using Task = std::function<void()>;

    MainThreadQueue() = default;
    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;

    // Any thread.
    void Post(Task task, Liveness owner = {});
    // Runs no earlier than `delaySeconds` after the time of the last drain (host real time).
    void PostAfter(double delaySeconds, Task task, Liveness owner = {});
    // Host time of the last drain; any thread.
    [[nodiscard]] double Now() const;

    // Main thread, once per frame: runs the tasks that were posted before the previous drain and
    // whose time has come, in posting order, skipping those whose owner is gone.
    void Drain(double now);
    // Drops everything still waiting and forgets the time, for a new run.
    void Clear();
    [[nodiscard]] std::size_t PendingCount() const;

private:
    struct Item {
        Task task;
        Liveness owner;
        double due = 0.0;
    };

    mutable std::mutex mutex_;
    std::vector<Item> incoming_;  // posted since the last drain began
    std::vector<Item> waiting_;   // have seen a drain go by; run once due
    std::vector<Item> running_;   // reused by Drain, main thread only
    double now_ = 0.0;
};

}  // namespace platform
