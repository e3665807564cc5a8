// SCR_Pool: reusable scene objects by template. Free means switched off; giving an object back
// is switching it off. GameManager flushes the pool when each level's scene is built, since
// the reload destroyed every instance the pool knew.
#pragma once

#include <deque>
#include <vector>

#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"
#include "platform/scene/resources.h"

struct PoolEntry {
    explicit PoolEntry(platform::TemplateRef source) : templateRef(std::move(source)) {}

    // The template this bucket serves (`template` is a C++ keyword); its identity is the key.
    platform::TemplateRef templateRef;
    // Every instance made since the last flush, in creation order, on and off alike.
    std::vector<platform::ObjectHandle> list;
};

class SCR_Pool {
public:
    // A deque, so a bucket stays put while a new instance's Awake asks the pool for more.
    static std::deque<PoolEntry> entries;

    // A switched-on instance of `source`: the first free one, or a new one. nullptr (with a
    // console line) when there is no template.
    static platform::GameObject* GetFreeObject(const platform::TemplateRef& source);
    static platform::GameObject* GetFreeObjectFromEntry(PoolEntry& entry, const platform::TemplateRef& source);
    static std::vector<platform::ObjectHandle>& GetObjectList(const platform::TemplateRef& source);
    static void DeactivateAllObject();
    static void Flush();

private:
    static PoolEntry& FindOrAddEntry(const platform::TemplateRef& source);
};
