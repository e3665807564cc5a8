#include "core/scr_pool.h"

#include "platform/scene/scene_builder.h"
#include "platform/scene/world.h"
#include "platform/sys/console.h"

using namespace platform;

std::deque<PoolEntry>& SCR_Pool::Entries() { return World::Current().pool().entries; }

GameObject* SCR_Pool::GetFreeObject(const TemplateRef& source) {
    if (!source) {
        Console::Log("pool: no template to take an object from");
        return nullptr;
    }
    return GetFreeObjectFromEntry(World::Current().pool().FindOrAdd(source), source);
}

GameObject* SCR_Pool::GetFreeObjectFromEntry(PoolEntry& entry, const TemplateRef& source) {
    ObjectPool& pool = World::Current().pool();
    if (GameObject* instance = pool.FirstFree(entry)) {
        // A warmed instance joins the frame's order now, where one built now would.
        std::vector<Component*> held = pool.TakeHeld(entry, *instance);
        if (!held.empty()) World::Current().ListHeld(held);
        instance->SetActive(true);
        return instance;
    }
    if (!source) return nullptr;
    GameObject& created = Instantiate(source);
    pool.Adopt(entry, created);
    created.SetActive(true);
    return &created;
}

std::vector<ObjectHandle>& SCR_Pool::GetObjectList(const TemplateRef& source) {
    return World::Current().pool().FindOrAdd(source).list;
}

void SCR_Pool::DeactivateAllObject() {
    for (auto& entry : Entries()) {
        for (const ObjectHandle& handle : entry.list) {
            if (GameObject* instance = handle.get()) {
                instance->transform().SetParent(nullptr, true);
                instance->SetActive(false);
            }
        }
    }
}

void SCR_Pool::Warm(const TemplateRef& source, int count) {
    if (!source || count <= 0) return;
    World& world = World::Current();
    ObjectPool& pool = world.pool();
    PoolEntry& entry = pool.FindOrAdd(source);
    for (int i = 0; i < count; ++i) {
        std::vector<Component*> held;
        world.HoldListing(&held);
        GameObject* created = nullptr;
        try {
            created = &SceneBuilder::BuildTemplate(world, *source, nullptr);
            // Inside the hold, so what a component adds here is held with the rest.
            for (std::size_t k = 0, n = held.size(); k < n; ++k) held[k]->Preallocate();
        } catch (...) {
            world.HoldListing(nullptr);
            throw;
        }
        world.HoldListing(nullptr);
        // Off before it is ever activated: Awake and OnEnable wait for the first request, as
        // they would for an instance built then.
        created->SetActive(false);
        world.ActivateTree({created});
        pool.AdoptHeld(entry, *created, std::move(held));
    }
}

void SCR_Pool::Flush() { World::Current().pool().Flush(); }
