/*
 * Keeps, per template, a list of instances and a bitmap of those free for reuse, meaning their own
 * active flag is off. Adopt stores the entry id and list place in the object, so
 * OnActiveSelfChanged and OnDestroyed reach its bit without a search. FirstFree returns the lowest
 * free instance but leaves its bit set; the bit clears when the object is reported active or
 * destroyed.
 */
#include "platform/scene/object_pool.h"

#include <bit>

#include "platform/scene/game_object.h"

namespace platform {

namespace {
constexpr std::uint32_t kNotPooled = 0;
}

ObjectPool::~ObjectPool() = default;

PoolEntry& ObjectPool::FindOrAdd(const TemplateRef& source) {
    for (auto& entry : entries) {
        if (entry.templateRef == source) return entry;
    }
    entries.emplace_back(source);
    // Position plus one, so 0 can mean not pooled and entries[id - 1] finds the entry.
    entries.back().id_ = static_cast<std::uint32_t>(entries.size());
    return entries.back();
}

GameObject* ObjectPool::FirstFree(PoolEntry& entry) const {
    auto& words = entry.free_;
    while (entry.firstWord_ < words.size()) {
        const std::uint64_t word = words[entry.firstWord_];
        if (word != 0) {
            // With firstWord_ 1 and word 0b1000, the index is 1 * 64 + 3 = 67.
            const std::size_t index = entry.firstWord_ * 64 + static_cast<std::size_t>(std::countr_zero(word));
            return entry.list[index].get();
        }
        // Words below firstWord_ hold no free bit; SetFree moves it back when one appears there.
        ++entry.firstWord_;
    }
    return nullptr;
}

void ObjectPool::Adopt(PoolEntry& entry, GameObject& instance) {
    const auto index = static_cast<std::uint32_t>(entry.list.size());
    entry.list.push_back(instance.handle());
    // The 65th instance adds a second word, before SetFree indexes it unchecked.
    if (entry.free_.size() * 64 < entry.list.size()) entry.free_.push_back(0);
    instance.poolEntry_ = entry.id_;
    instance.poolIndex_ = index;
    if (!instance.activeSelf()) SetFree(entry, index, true);
}

void ObjectPool::AdoptHeld(PoolEntry& entry, GameObject& instance, std::vector<Component*> held) {
    Adopt(entry, instance);
    if (held.empty()) return;
    if (entry.held_.size() <= instance.poolIndex_) entry.held_.resize(instance.poolIndex_ + 1);
    entry.held_[instance.poolIndex_] = std::move(held);
}

std::vector<Component*> ObjectPool::TakeHeld(PoolEntry& entry, const GameObject& instance) {
    if (instance.poolIndex_ >= entry.held_.size()) return {};
    return std::move(entry.held_[instance.poolIndex_]);
}

void ObjectPool::Flush() {
    for (auto& entry : entries) {
        for (const ObjectHandle& handle : entry.list) {
            // A kept id could later match another template's entry.
            if (GameObject* o = handle.get()) o->poolEntry_ = kNotPooled;
        }
    }
    entries.clear();
}

void ObjectPool::SetFree(PoolEntry& entry, std::uint32_t index, bool free) {
    const std::size_t word = index / 64;
    const std::uint64_t bit = std::uint64_t{1} << (index % 64);
    if (free) {
        entry.free_[word] |= bit;
        if (word < entry.firstWord_) entry.firstWord_ = word;
    } else {
        entry.free_[word] &= ~bit;
    }
}

void ObjectPool::OnActiveSelfChanged(GameObject& object) {
    if (object.poolEntry_ == kNotPooled || object.poolEntry_ > entries.size()) return;
    SetFree(entries[object.poolEntry_ - 1], object.poolIndex_, !object.activeSelf());
}

void ObjectPool::OnDestroyed(GameObject& object) {
    if (object.poolEntry_ == kNotPooled || object.poolEntry_ > entries.size()) return;
    PoolEntry& entry = entries[object.poolEntry_ - 1];
    // The list slot stays, so the other instances keep their places.
    SetFree(entry, object.poolIndex_, false);
    // Its components go with it; pointers to them must not outlive it.
    if (object.poolIndex_ < entry.held_.size()) entry.held_[object.poolIndex_].clear();
    object.poolEntry_ = kNotPooled;
}

}  // namespace platform
