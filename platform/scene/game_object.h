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
        Changed(kMatrixStale | kPositionStale);
    }
    [[nodiscard]] Vec3 localEulerAngles() const { return localEuler_; }
    void SetLocalEulerAngles(Vec3 degrees);
    [[nodiscard]] Quat localRotation() const { return localQuat_; }
    void SetLocalRotation(Quat q);
    [[nodiscard]] Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) {
        localScale_ = s;
        Changed(kMatrixStale | kScaleStale);
    }

    // World space.
    [[nodiscard]] Vec3 position() const { return parent_ ? ChildPosition() : localPosition_; }
    void SetPosition(Vec3 world) {
        if (!parent_) {
            SetLocalPosition(world);
            return;
        }
        SetPositionUnderParent(world);
    }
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
    // No rotation here or on any parent.
    [[nodiscard]] bool unrotatedInWorld() const;
    // Only turns about y here and on every parent: the world up axis stays up.
    [[nodiscard]] bool uprightInWorld() const;

    // Hierarchy.
    [[nodiscard]] Transform* parent() const;  // defined below GameObject
    // worldPositionStays keeps world position, rotation and scale (as far as they can be kept).
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    [[nodiscard]] int childCount() const { return static_cast<int>(children_.size()); }
    // Room for this many children, so parenting that many here allocates nothing.
    void ReserveChildren(std::size_t count) { children_.reserve(count); }
    // The child at `index` in sibling order; nullptr when out of range.
    [[nodiscard]] Transform* GetChild(int index) const;  // defined below GameObject
    [[nodiscard]] int GetSiblingIndex() const;
    [[nodiscard]] Transform* Find(std::string_view path) const;  // "A/B/C" below this transform
    [[nodiscard]] Transform& root();
    [[nodiscard]] bool IsChildOf(const Transform& other) const;

    // The next change to this transform or to a parent goes to the TransformChangedHook, once.
    void Watch(std::uint32_t tag);  // defined below GameObject
    void Unwatch();
    [[nodiscard]] bool watched() const { return watched_; }
    // Watch, inline, for the hook's installer, which knows it is installed: the physics step
    // re-arms thousands of watches a step.
    void WatchHooked(std::uint32_t tag);

private:
    friend class World;
    friend class GameObject;
    friend class SceneBuilder;
    friend void SetTransformChangedHook(TransformChangedHook hook);
    static inline TransformChangedHook changedHook_ = nullptr;
    // Each cached world value (the matrix, the rotation, the scale) is a channel. A change
    // marks its own channels stale and pushes nothing down to the children: each channel
    // counts its rebuilds in a stamp and remembers the parent's stamp it was built from, so a
    // read finds it fresh when neither it nor anything above it moved on. A moving parent
    // costs its children nothing until one of them is read, and children placed in world
    // space under it share the parent's one inverse.
    enum Channel { kMatrix, kRotation, kScale, kChannels };
    static constexpr std::uint8_t kMatrixStale = 1 << kMatrix;
    static constexpr std::uint8_t kRotationStale = 1 << kRotation;
    static constexpr std::uint8_t kScaleStale = 1 << kScale;
    // The position alone (the matrix's last column), which turning or scaling leaves.
    static constexpr std::uint8_t kPositionStale = 1 << kChannels;
    static constexpr std::uint8_t kAllStale = kMatrixStale | kRotationStale | kScaleStale | kPositionStale;
    struct Stamps {
        std::uint64_t own = 0;     // rebuilds of this value
        std::uint64_t parent = 0;  // the parent's `own` when it was last rebuilt
    };
    void Changed(std::uint8_t stale) {
        stale_ |= stale;
        if (watched_ || watchersBelow_ != 0) TellWatchers();
    }
    // Nothing on the way up changed the channel since this transform's value was built.
    [[nodiscard]] bool Fresh(Channel channel) const;
    void Rebuilt(Channel channel) const;
    // Tells every watcher here and below, and takes them off the counts above.
    void TellWatchers();
    std::uint32_t TellSubtree();
    std::uint32_t TellChildren();  // TellSubtree's part below this transform
    void CountWatchersAbove(std::int64_t delta) const {
        for (GameObject* p = parent_; p; p = ParentOf(*p)) WatchersBelow(*p) += static_cast<std::uint32_t>(delta);
    }
    [[nodiscard]] static GameObject* ParentOf(const GameObject& object);
    [[nodiscard]] static std::uint32_t& WatchersBelow(GameObject& object);
    // Moves this transform under `parent` (nullptr: to the top), as the last child.
    void Link(GameObject* parent);
    void Unlink();
    [[nodiscard]] Vec3 ChildPosition() const;
    void SetPositionUnderParent(Vec3 world);
    const Mat4& WorldMatrix() const;
    const Mat4& InverseWorldMatrix() const;
    // Rebuild a channel found stale: the rotation's flags above, and on a transform with a
    // parent the world rotation and the world scale themselves.
    void RebuildRotation() const;
    void RebuildScale() const;

    // What a frame reads of thousands of transforms (parent, local values, flags, stamps, the
    // cached position and scale) comes first and together, so each costs few cache lines.
    GameObject* parent_ = nullptr;
    GameObject* owner_;  // the hook and the walks name it for every watched transform they tell
    Vec3 localPosition_{0.0f};
    mutable std::uint8_t stale_ = kAllStale;
    bool watched_ = false;
    mutable bool unrotated_ = true;  // with the world rotation
    mutable bool upright_ = true;
    Quat localQuat_{1.0f, 0.0f, 0.0f, 0.0f};  // EulerToQuat(localEuler_): the angles are what is kept
    Vec3 localScale_{1.0f};
    std::uint32_t watchersBelow_ = 0;  // watched transforms below this one
    mutable Stamps stamps_[kChannels];
    mutable std::uint64_t positionParentStamp_ = 0;  // the parent's matrix stamp the position was worked out from
    mutable Vec3 worldScale_{1.0f};                  // for a transform with a parent
    Vec3 localEuler_{0.0f};
    mutable Quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};  // for a transform with a parent
    mutable Mat4 world_{1.0f};                            // its last column may be fresh while the rest is not
    std::vector<GameObject*> children_;
    mutable std::uint64_t inverseStamp_ = 0;  // the matrix stamp the inverse belongs to; 0: none
    mutable Mat4 inverseWorld_{1.0f};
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
    // Asks for the lines the physics step reads and writes of this object (the layer, the
    // watch, the transform's local values), some reads ahead of its read.
    void PrefetchForStep() const;
    // The same for telling it of a contact: its handle, whether it listens, its components.
    void PrefetchForTell() const;
    // Inline: the physics takes one for every contact it tells.
    [[nodiscard]] ObjectHandle handle() const {
        return destroyed_ ? ObjectHandle() : ObjectHandle(index_, generation_);
    }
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
    // Whether a component that overrides OnTriggerEnter was ever attached.
    [[nodiscard]] bool hearsTriggers() const { return hearsTriggers_; }

private:
    friend class World;
    friend class Transform;
    friend class SceneBuilder;
    friend class ObjectPool;
    friend bool IsAttachedComponentAlive(const GameObject& object, const Component* component);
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
    bool lostComponent_ = false;  // a component of it was destroyed while it lived on
    bool hearsTriggers_ = false;
    int sceneId_ = 0;
    std::uint32_t watchTag_ = 0;   // for the TransformChangedHook; beside sceneId_, in what was padding
    std::uint32_t poolEntry_ = 0;  // the pool bucket it belongs to, from 1; 0: none
    std::uint32_t poolIndex_ = 0;  // its place in that bucket's list
    Transform transform_{*this};
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<void*> removedStorage_;  // of components destroyed while it lived on
};

inline bool Transform::Fresh(Channel channel) const {
    const auto bit = static_cast<std::uint8_t>(1 << channel);
    for (const Transform* t = this;;) {
        if (t->stale_ & bit) return false;
        if (!t->parent_) return true;
        const Transform& p = t->parent_->transform_;
        if (t->stamps_[channel].parent != p.stamps_[channel].own) return false;
        t = &p;
    }
}

inline Transform* Transform::parent() const { return parent_ ? &parent_->transform_ : nullptr; }
inline GameObject* Transform::ParentOf(const GameObject& object) { return object.transform_.parent_; }
inline std::uint32_t& Transform::WatchersBelow(GameObject& object) { return object.transform_.watchersBelow_; }

inline void Transform::Watch(std::uint32_t tag) {
    owner_->watchTag_ = tag;
    const bool watch = changedHook_ != nullptr;
    if (watch == watched_) return;
    watched_ = watch;
    CountWatchersAbove(watch ? 1 : -1);
}

inline Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return &children_[static_cast<std::size_t>(index)]->transform_;
}

inline void GameObject::PrefetchForStep() const {
    __builtin_prefetch(&layer_);
    __builtin_prefetch(&watchTag_);
    __builtin_prefetch(&transform_.parent_);
    __builtin_prefetch(&transform_.localScale_);
    __builtin_prefetch(&transform_.localEuler_);
}

inline void GameObject::PrefetchForTell() const {
    __builtin_prefetch(&index_);
    __builtin_prefetch(&hearsTriggers_);
    __builtin_prefetch(&components_);
}

inline void Transform::WatchHooked(std::uint32_t tag) {
    owner_->watchTag_ = tag;
    if (watched_) return;
    watched_ = true;
    if (parent_) CountWatchersAbove(1);
}

inline Quat Transform::rotation() const {
    if (!parent_) return localQuat_;
    if (!Fresh(kRotation)) RebuildRotation();
    return worldRotation_;
}

inline Vec3 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    if (!Fresh(kScale)) RebuildScale();
    return worldScale_;
}

}  // namespace platform
