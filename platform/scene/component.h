// Components: the behaviour on scene objects.
//
// Lifecycle, driven by the World (docs/lifecycle.md has the whole order):
//   Awake      once, when the object is first active in the hierarchy
//   OnEnable   each time the component becomes active and enabled
//   Start      once, in the Start phase of the frame after it was first enabled
//   FixedUpdate / Update / LateUpdate   every fixed step / frame while active and enabled
//   OnDisable  each time it stops being active and enabled; the object's routines end too
//   OnDestroy  once, when the object (or the component) is destroyed
// Per-frame hooks cost nothing for types that do not override them.
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"
#include "platform/time/routine.h"

namespace platform {

class Collider;
struct ComponentType;

enum HookBits : std::uint8_t {
    kHookUpdate = 1 << 0,
    kHookLateUpdate = 1 << 1,
    kHookFixedUpdate = 1 << 2,
    kHookTriggerEnter = 1 << 3,
};

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    [[nodiscard]] GameObject& gameObject() const { return *object_; }
    [[nodiscard]] Transform& transform() const { return object_->transform(); }

    [[nodiscard]] bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    [[nodiscard]] bool isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }

    // Waiting routines owned by this component. Starting runs the routine at once up to its
    // first co_await. Routines end when stopped, when the object is switched off or destroyed.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();
    [[nodiscard]] int runningRoutineCount() const { return routineCount_; }

    // Named delayed calls through the method table of the component's registered type.
    // They keep running while the object is off (only CancelInvoke or destruction ends them).
    void Invoke(std::string_view method, float delaySeconds);
    void CancelInvoke();
    void CancelInvoke(std::string_view method);
    [[nodiscard]] bool IsInvoking(std::string_view method) const;

    // Registered type, or nullptr for a type the registry does not know.
    [[nodiscard]] const ComponentType* type() const { return type_; }
    // Whether its type overrides OnTriggerEnter: the physics skips the others.
    [[nodiscard]] bool hearsTriggers() const { return (hooks_ & kHookTriggerEnter) != 0; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}
    // An instance built ahead of need (a pool warmed at load) makes now the storage it would
    // otherwise make when first woken. Must not change what the component does.
    virtual void Preallocate() {}

private:
    friend class World;
    friend class GameObject;
    friend struct Routine::promise_type;
    friend bool IsAttachedComponentAlive(const GameObject& object, const Component* component);
    GameObject* object_ = nullptr;
    const ComponentType* type_ = nullptr;
    // Linked through the frames themselves, so starting a routine never grows a list here.
    Routine::promise_type* firstRoutine_ = nullptr;
    Routine::promise_type* lastRoutine_ = nullptr;
    std::int32_t routineCount_ = 0;
    std::uint8_t hooks_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;
    bool enableNotified_ = false;  // OnEnable ran without a matching OnDisable yet
    std::int32_t updateSlot_ = -1;
    std::int32_t lateSlot_ = -1;
    std::int32_t fixedSlot_ = -1;
    std::int32_t listSlot_ = -1;
};

// Which per-frame hooks (and OnTriggerEnter) T overrides, worked out at compile time.
template <class T>
constexpr std::uint8_t HookMaskOf() {
    std::uint8_t mask = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) mask |= kHookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) mask |= kHookLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) mask |= kHookFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), void (Component::*)(Collider&)>) {
        mask |= kHookTriggerEnter;
    }
    return mask;
}

const ComponentType* FindComponentType(const std::type_info& type);

inline bool IsAttachedComponentAlive(const GameObject& object, const Component* component) {
    // Until one goes, every component attached to the object is still in its list.
    if (!object.lostComponent_) return component && !component->destroyed_;
    return object.HasComponent(component);
}

template <class T>
Ref<T>::Ref(T* component) {
    if (component) {
        object_ = component->gameObject().handle();
        component_ = component;
    }
}

template <class T, class... Args>
T& GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    Component& base = *component;
    base.hooks_ = HookMaskOf<T>();
    base.type_ = FindComponentType(typeid(T));
    Attach(std::move(component));
    return static_cast<T&>(base);
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : components_) {
        if (c->destroyed_) continue;
        if (auto* typed = dynamic_cast<T*>(c.get())) return typed;
    }
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* own = GetComponent<T>()) return own;
    for (GameObject* child : transform_.children_) {
        if (T* found = child->GetComponentInChildren<T>(includeInactive)) return found;
    }
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_) {
        if (c->destroyed_) continue;
        if (auto* typed = dynamic_cast<T*>(c.get())) out.push_back(typed);
    }
    for (GameObject* child : transform_.children_) child->GetComponentsInChildren(out, includeInactive);
}

}  // namespace platform
