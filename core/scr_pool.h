// SCR_Pool: reusable scene objects by template. Free means switched off; giving an object back
// is switching it off. The buckets live in the current World (World::pool), so a new world
// starts with none; GameManager still flushes them when each level's scene is built, since the
// reload destroyed every instance they knew.
#pragma once

#include <deque>
#include <vector>

#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"
#include "platform/scene/object_pool.h"
#include "platform/scene/resources.h"

using PoolEntry = platform::PoolEntry;

class SCR_Pool {
public:
    // The current world's buckets, in order of first request.
    [[nodiscard]] static std::deque<PoolEntry>& Entries();

    // A switched-on instance of `source`: the first free one, or a new one. nullptr (with a
    // console line) when there is no template.
    static platform::GameObject* GetFreeObject(const platform::TemplateRef& source);
    static platform::GameObject* GetFreeObjectFromEntry(PoolEntry& entry, const platform::TemplateRef& source);
    static std::vector<platform::ObjectHandle>& GetObjectList(const platform::TemplateRef& source);
    static void DeactivateAllObject();
    static void Flush();
    // Makes `count` instances of `source` wait switched off, beside those there are, so the
    // first `count` requests made while none of them is taken create nothing.
    static void Warm(const platform::TemplateRef& source, int count);
};
