#include "core/scr_pool.h"

#include "platform/sys/console.h"

using namespace platform;

std::deque<PoolEntry> SCR_Pool::entries;

PoolEntry& SCR_Pool::FindOrAddEntry(const TemplateRef& source) {
    for (auto& entry : entries) {
        if (entry.templateRef == source) return entry;
    }
    entries.emplace_back(source);
    return entries.back();
}

GameObject* SCR_Pool::GetFreeObject(const TemplateRef& source) {
    if (!source) {
        Console::Log("pool: no template to take an object from");
        return nullptr;
    }
    return GetFreeObjectFromEntry(FindOrAddEntry(source), source);
}

GameObject* SCR_Pool::GetFreeObjectFromEntry(PoolEntry& entry, const TemplateRef& source) {
    for (const ObjectHandle& handle : entry.list) {
        GameObject* instance = handle.get();
        if (instance && !instance->activeSelf()) {
            instance->SetActive(true);
            return instance;
        }
    }
    if (!source) return nullptr;
    GameObject& created = Instantiate(source);
    entry.list.push_back(created.handle());
    created.SetActive(true);
    return &created;
}

std::vector<ObjectHandle>& SCR_Pool::GetObjectList(const TemplateRef& source) { return FindOrAddEntry(source).list; }

void SCR_Pool::DeactivateAllObject() {
    for (auto& entry : entries) {
        for (const ObjectHandle& handle : entry.list) {
            if (GameObject* instance = handle.get()) {
                instance->transform().SetParent(nullptr, true);
                instance->SetActive(false);
            }
        }
    }
}

void SCR_Pool::Flush() { entries.clear(); }
