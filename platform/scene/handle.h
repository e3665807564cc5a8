// Handles to scene objects and components that may be destroyed.
//
// A handle carries the slot index and generation of its object, so a handle to a destroyed
// object resolves to nullptr instead of dangling. Generations come from one counter for every
// world of the program, so a handle never names a stranger either: not once its object is gone
// and another took the slot, nor in another world (handles resolve in the current one). Never keep a raw pointer to a scene object
// across a frame (or a co_await); keep its handle and resolve it again.
#pragma once

#include <compare>
#include <cstdint>
#include <limits>

namespace platform {

class GameObject;
class Transform;
class Component;

class ObjectHandle {
public:
    constexpr ObjectHandle() = default;
    constexpr ObjectHandle(std::nullptr_t) {}
    explicit ObjectHandle(const GameObject* object);

    // The object, or nullptr once it was destroyed (or for an empty handle).
    [[nodiscard]] GameObject* get() const;
    GameObject* operator->() const { return get(); }
    GameObject& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    // Identity: two handles are equal when they name the same slot and generation, or when
    // both are dead. A destroyed object compares equal to nullptr.
    friend bool operator==(const ObjectHandle& a, const ObjectHandle& b) {
        const GameObject* pa = a.get();
        const GameObject* pb = b.get();
        return pa == pb;
    }
    friend bool operator==(const ObjectHandle& a, std::nullptr_t) { return a.get() == nullptr; }

    [[nodiscard]] std::uint32_t index() const { return index_; }
    [[nodiscard]] std::uint32_t generation() const { return generation_; }

private:
    friend class GameObject;
    constexpr ObjectHandle(std::uint32_t index, std::uint32_t generation) : index_(index), generation_(generation) {}
    // Two words, so a callback holding a Ref still fits std::function's own storage.
    std::uint32_t index_ = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t generation_ = 0;
};

// A reference to an object's transform that knows when the object is gone.
class TransformRef {
public:
    TransformRef() = default;
    TransformRef(std::nullptr_t) {}
    TransformRef(const Transform* transform);
    explicit TransformRef(ObjectHandle object) : object_(object) {}

    [[nodiscard]] Transform* get() const;
    Transform* operator->() const { return get(); }
    Transform& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    [[nodiscard]] ObjectHandle object() const { return object_; }
    friend bool operator==(const TransformRef& a, const TransformRef& b) { return a.get() == b.get(); }
    friend bool operator==(const TransformRef& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    ObjectHandle object_;
};

// Checks that `component` is still attached to `object` (components can be removed
// while their object lives on).
bool IsComponentAlive(const GameObject* object, const Component* component);
// The same, for a component known to have been attached to `object` once (a Ref's): most
// objects never lose a component, and then there is nothing to search. In component.h.
inline bool IsAttachedComponentAlive(const GameObject& object, const Component* component);

// A reference to a component of type T that knows when it (or its object) is gone.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* component);

    [[nodiscard]] T* get() const {
        GameObject* object = object_.get();
        return object && IsAttachedComponentAlive(*object, component_) ? component_ : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    [[nodiscard]] ObjectHandle object() const { return object_; }

private:
    ObjectHandle object_;
    T* component_ = nullptr;
};

}  // namespace platform
