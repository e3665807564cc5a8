// Scene objects and their transforms.
//
// Objects are owned by the World; game code holds ObjectHandle / TransformRef, never owning
// pointers. A transform keeps local position, Euler rotation (degrees, applied Z, then X,
// then Y) and scale; world values are derived through the parent chain on demand.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/math/types.h"
#include "platform/scene/handle.h"

namespace platform {

class Component;
class GameObject;
class World;

// Hears of the first change to a watched transform, or to one of its parents, after each
// Transform::Watch, with the tag its object was given. One for the program: the physics' ray
// index installs it.
using TransformChangedHook = void (*)(GameObject& object, std::uint32_t tag);
void SetTransformChangedHook(TransformChangedHook hook);

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    [[nodiscard]] GameObject& gameObject() const { return *owner_; }

    // Local space.
    [[nodiscard]] Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) {
        localPosition_ = p;
        MarkDirty();
    }
    [[nodiscard]] Vec3 localEulerAngles() const { return localEuler_; }
    void SetLocalEulerAngles(Vec3 degrees) {
        localEuler_ = degrees;
        localQuatStale_ = true;
        MarkDirty();
    }
    [[nodiscard]] Quat localRotation() const;
    void SetLocalRotation(Quat q);
    [[nodiscard]] Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) {
        localScale_ = s;
        MarkDirty();
    }

    // World space.
    [[nodiscard]] Vec3 position() const;
    void SetPosition(Vec3 world);
    [[nodiscard]] Quat rotation() const;
    void SetRotation(Quat world);
    [[nodiscard]] Vec3 eulerAngles() const;
    void SetEulerAngles(Vec3 degrees);
    [[nodiscard]] Vec3 lossyScale() const;
    [[nodiscard]] Mat4 localToWorldMatrix() const;
    [[nodiscard]] Vec3 TransformPoint(Vec3 local) const;
    [[nodiscard]] Vec3 InverseTransformPoint(Vec3 world) const;
    [[nodiscard]] Vec3 forward() const;
    [[nodiscard]] Vec3 right() const;
    [[nodiscard]] Vec3 up() const;
    void Translate(Vec3 worldDelta) { SetPosition(position() + worldDelta); }
    // Turns the forward axis toward `worldPoint`, keeping world up.
    void LookAt(Vec3 worldPoint);

    // Hierarchy.
    [[nodiscard]] Transform* parent() const;
    // worldPositionStays keeps world position, rotation and scale (as far as they can be kept).
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    [[nodiscard]] int childCount() const { return static_cast<int>(children_.size()); }
    // The child at `index` in sibling order; nullptr when out of range.
    [[nodiscard]] Transform* GetChild(int index) const;
    [[nodiscard]] int GetSiblingIndex() const;
    [[nodiscard]] Transform* Find(std::string_view path) const;  // "A/B/C" below this transform
    [[nodiscard]] Transform& root();
    [[nodiscard]] bool IsChildOf(const Transform& other) const;

    // The next change to this transform or to a parent goes to the TransformChangedHook, once.
    // Read the world matrix before watching, so the parents are clean and their changes reach
    // this one.
    void Watch(std::uint32_t tag);
    void Unwatch() { watched_ = false; }
    [[nodiscard]] bool watched() const { return watched_; }

private:
    friend class World;
    friend class GameObject;
    friend class SceneBuilder;
    // The world matrix is cached; a change marks this transform and everything below it stale.
    // A stale transform's children are always stale too, so marking stops at the first one.
    // The inverse is cached beside it, only while the matrix is clean (so a parent's change
    // always reaches it): a crowd of children placed in world space under one moving parent
    // inverts the parent once, not once per child. Once every child is known stale, a change
    // does not walk them again: none of them can be watching, as a watcher reads its matrix
    // before it watches.
    void MarkDirty();
    const Mat4& WorldMatrix() const;
    const Mat4& InverseWorldMatrix() const;
    GameObject* owner_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    Vec3 localPosition_{0.0f};
    Vec3 localEuler_{0.0f};
    Vec3 localScale_{1.0f};
    mutable Quat localQuat_{1.0f, 0.0f, 0.0f, 0.0f};  // EulerToQuat(localEuler_), when not stale
    mutable Mat4 world_{1.0f};
    mutable Mat4 inverseWorld_{1.0f};
    mutable bool worldDirty_ = true;
    mutable bool inverseValid_ = false;
    mutable bool localQuatStale_ = false;
    mutable bool childrenDirty_ = false;  // every child is stale; a child's read clears it
    bool watched_ = false;
};

// Converts between Euler degrees (Z, then X, then Y) and quaternions.
[[nodiscard]] Quat EulerToQuat(Vec3 degrees);
[[nodiscard]] Vec3 QuatToEuler(Quat q);

class GameObject {
public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    [[nodiscard]] const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    [[nodiscard]] const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    [[nodiscard]] bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    [[nodiscard]] int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    [[nodiscard]] Transform& transform() { return transform_; }
    [[nodiscard]] const Transform& transform() const { return transform_; }
    [[nodiscard]] ObjectHandle handle() const { return ObjectHandle(this); }
    [[nodiscard]] World& world() const { return *world_; }

    // Own flag; active in hierarchy also needs every parent on.
    [[nodiscard]] bool activeSelf() const { return activeSelf_; }
    [[nodiscard]] bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // Components, in the order they were added.
    template <class T, class... Args>
    T& AddComponent(Args&&... args);
    template <class T>
    [[nodiscard]] T* GetComponent() const;
    template <class T>
    [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    [[nodiscard]] bool HasComponent(const Component* component) const;

    // Marked when the object was destroyed but its slot is not yet reclaimed.
    [[nodiscard]] bool destroyed() const { return destroyed_; }
    // Set on the hierarchy root: scene loads keep this object and its children.
    [[nodiscard]] bool persistent() const { return persistent_; }

private:
    friend class World;
    friend class Transform;
    friend class ObjectHandle;
    friend class SceneBuilder;
    friend class ObjectPool;
    GameObject(World& world, std::uint32_t index, std::uint32_t generation, std::string name);
    Component& Attach(std::unique_ptr<Component> component);

    World* world_;
    std::uint32_t index_;
    std::uint32_t generation_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
    bool persistent_ = false;
    int sceneId_ = 0;
    std::uint32_t watchTag_ = 0;   // for the TransformChangedHook; beside sceneId_, in what was padding
    std::uint32_t poolEntry_ = 0;  // the pool bucket it belongs to, from 1; 0: none
    std::uint32_t poolIndex_ = 0;  // its place in that bucket's list
    Transform transform_{*this};
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace platform
