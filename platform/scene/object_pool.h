// Pooled instances by template, one pool per World.
//
// Free means switched off. The World tells the pool whenever a pooled object's own active flag
// changes or the object is destroyed, so each bucket keeps a bitset of its free instances and
// the first free one in list order is a find-first-set, not a walk over the bucket.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/scene/handle.h"
#include "platform/scene/resources.h"

namespace platform {

class Component;
class GameObject;

struct PoolEntry {
    explicit PoolEntry(TemplateRef source) : templateRef(std::move(source)) {}

    // The template this bucket serves (`template` is a C++ keyword); its identity is the key.
    TemplateRef templateRef;
    // Every instance made since the last flush, in creation order, on and off alike.
    std::vector<ObjectHandle> list;

private:
    friend class ObjectPool;
    // held_[i]: the components of list[i], warmed ahead of need, not yet in the World's lists.
    std::vector<std::vector<Component*>> held_;
    // Bit i: list[i] lives and is switched off.
    std::vector<std::uint64_t> free_;
    // No word before this one has a bit set.
    std::size_t firstWord_ = 0;
    // Place in the pool's entries, from 1 (buckets go only all at once, by Flush).
    std::uint32_t id_ = 0;
};

class ObjectPool {
public:
    ObjectPool() = default;
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;
    ~ObjectPool();

    // A deque, so a bucket stays put while a new instance's Awake asks the pool for more.
    std::deque<PoolEntry> entries;

    // The first bucket whose template is `source`, made when there is none.
    PoolEntry& FindOrAdd(const TemplateRef& source);
    // The first switched-off instance in list order, or nullptr.
    [[nodiscard]] GameObject* FirstFree(PoolEntry& entry) const;
    // Appends a new instance to the bucket; from now on the World keeps its free bit.
    void Adopt(PoolEntry& entry, GameObject& instance);
    // Same, for an instance built with its components held out of the World's lists.
    void AdoptHeld(PoolEntry& entry, GameObject& instance, std::vector<Component*> held);
    // The held components of `instance` (empty when none), which the pool forgets.
    std::vector<Component*> TakeHeld(PoolEntry& entry, const GameObject& instance);
    // Forgets every bucket; the instances are not touched.
    void Flush();

    // Called by the World.
    void OnActiveSelfChanged(GameObject& object);
    void OnDestroyed(GameObject& object);

private:
    static void SetFree(PoolEntry& entry, std::uint32_t index, bool free);
};

}  // namespace platform
